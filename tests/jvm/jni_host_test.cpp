// The bridge against a real Java host: a JVM started in this process through
// the invocation API, the host activity of tests/jvm/java (named as bridge.json
// names it), and the JNI channel the game uses on a phone. The Java host
// records each call with the types it was declared with, so a wrong name,
// order or type cannot reach it.
#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "content/bridge_object.h"
#include "engine/core/engine.h"
#include "engine/host/host_channel.h"
#include "engine/host/inbox.h"
#include "engine/host/jni_channel.h"
#include "hostbridge/AdsMgr.h"
#include "hostbridge/run_setup.h"
#include "tests/support/fixtures.h"

namespace {

using hostbridge::AdsMgr;
using hostbridge::AdsType;
using namespace std::string_literals;

// One JVM for the process (a process can hold only one), made on first use.
JavaVM* javaVm() {
  static JavaVM* vm = [] {
    std::string cp = std::string("-Djava.class.path=") + MA_JAVA_HOST_CLASSES;
    JavaVMOption options[] = {{const_cast<char*>(cp.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* made = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    return made;
  }();
  return vm;
}

JNIEnv* env() {
  JNIEnv* e = nullptr;
  javaVm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8);
  return e;
}

// The test's own view of the Java side, through plain JNI (not the channel).
struct JavaHost {
  jclass cls;
  JavaHost() {
    jclass local = env()->FindClass("com/monsterarena/host/GameActivity");
    cls = static_cast<jclass>(env()->NewGlobalRef(local));
  }
  std::vector<std::string> takeCalls() {
    jmethodID m = env()->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
    auto arr = static_cast<jobjectArray>(env()->CallStaticObjectMethod(cls, m));
    std::vector<std::string> out;
    for (jsize i = 0; i < env()->GetArrayLength(arr); ++i) {
      auto s = static_cast<jstring>(env()->GetObjectArrayElement(arr, i));
      // The records are ASCII by construction: the Java side escapes the rest.
      const char* c = env()->GetStringUTFChars(s, nullptr);
      out.emplace_back(c);
      env()->ReleaseStringUTFChars(s, c);
      env()->DeleteLocalRef(s);
    }
    env()->DeleteLocalRef(arr);
    return out;
  }
  void callStatic(const char* name) {
    env()->CallStaticVoidMethod(cls, env()->GetStaticMethodID(cls, name, "()V"));
    ASSERT_FALSE(env()->ExceptionCheck());
  }
  // Sets a static String field from UTF-16 code units, so the test does not
  // lean on the channel's own conversion.
  void setString(const char* field, const std::u16string& text) {
    jstring s = env()->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    env()->SetStaticObjectField(cls, env()->GetStaticFieldID(cls, field, "Ljava/lang/String;"), s);
    env()->DeleteLocalRef(s);
  }
};

struct JniHostTest : ::testing::Test, testing_support::EngineFixture {
  std::unique_ptr<JavaHost> java;

  void SetUp() override {
    ASSERT_NE(javaVm(), nullptr) << "the JVM did not start";
    java = std::make_unique<JavaHost>();
    java->callStatic("reset");
    hostbridge::RunSetup setup;
    setup.javaVm = javaVm();
    setup.hostActivity = content::loadBridgeSettings().hostActivity;
    hostbridge::setUpRun(e(), setup);
    ASSERT_NE(eng::host::channel(), nullptr);
    e().registerScene(0, "menu", [](eng::Engine& en) { content::buildBridgeObject(en); });
  }
  void TearDown() override {
    engine.reset();  // the bridge and its host references go before the channel
    hostbridge::tearDownRun();
  }
  AdsMgr& start() {
    e().loadSceneNow(0);
    frames(1);
    return *AdsMgr::ins;
  }
};

TEST_F(JniHostTest, StartUpCallsEveryHostMethodByNameWithItsTypesInOrder) {
  AdsMgr& a = start();
  EXPECT_EQ(a.channel, "xiaomi");
  EXPECT_EQ(java->takeCalls(), (std::vector<std::string>{
                                   "getChannel() on 1",
                                   "initWaterFallBannerAd(String \"Banner1\", String \"\", int 1200, int -1) on 1",
                                   "initWaterFallPatchAd(String \"Patch1\", String \"\", int 10001, int -1) on 1",
                                   "initWaterFallRewardAd(String \"RewardVideo1\", String \"\", int 101, int -1) on 1",
                                   "initWaterFallFloatIconAd(String \"Float\", String \"\", int 1400, int -1) on 1",
                                   "initWaterFallInterstitialAd(String \"Insert1\", String \"\", int 16, int -1) on 1",
                               }));

  // The other operations, then every advert kind through the one dispatcher.
  a.tdDataItems = {{hostbridge::TDDataType{3}, "evt-3"}};
  a.ShowToast("hi");
  a.ShowPrivacyDialog(1);
  a.Jump(-7);
  a.ReportTalkingDataEvent(hostbridge::TDDataType{3});
  a.RealName();
  std::vector<std::string> want = {"showToast(String \"hi\") on 1", "showPrivacyDialog(int 1) on 1",
                                   "jump(int -7) on 1", "tdEvent(String \"evt-3\", String \"1:1\") on 1",
                                   "verified() on 1"};
  for (int k = 0; k <= 21; ++k) {
    a.RequestAds(static_cast<AdsType>(k), 40 + k);
    const char* method = hostbridge::adsTypeMethod(static_cast<AdsType>(k));
    if (!*method) continue;
    want.push_back(std::string(method) + (k == 9 ? "()" : "(int " + std::to_string(40 + k) + ")") + " on 1");
  }
  EXPECT_EQ(java->takeCalls(), want);
  EXPECT_FALSE(log.containsSubstring("host activity has no method"));

  // Every method of the game's table exists on the host with its JNI signature.
  for (const auto& m : eng::host::hostMethods()) {
    SCOPED_TRACE(m.name);
    std::string desc = eng::host::jniDescriptor(m.signature);
    EXPECT_NE(env()->GetMethodID(java->cls, m.name, desc.c_str()), nullptr) << desc;
    env()->ExceptionClear();
  }
  EXPECT_EQ(eng::host::jniDescriptor(*eng::host::knownSignature("initWaterFallBannerAd")),
            "(Ljava/lang/String;Ljava/lang/String;II)V");
  EXPECT_EQ(eng::host::jniDescriptor(*eng::host::knownSignature("getChannel")), "()Ljava/lang/String;");
}

TEST_F(JniHostTest, TheIdentityCheckReadsTheActivityAfresh) {
  AdsMgr& a = start();
  java->takeCalls();
  // The host makes a new activity (as after a rotation): start-up's `ao` is the
  // old one; the identity check takes the class's current one.
  java->callStatic("recreate");
  a.RealName();
  a.ShowToast("kept");
  EXPECT_EQ(java->takeCalls(), (std::vector<std::string>{"verified() on 2", "showToast(String \"kept\") on 1"}));
}

TEST_F(JniHostTest, TextsCrossBothWaysWithEmojiAndNul) {
  // U+1F600 and a NUL in the channel the host reports...
  java->setString("channel", u"x\U0001F600\u0000y"s);
  AdsMgr& a = start();
  EXPECT_EQ(a.channel, "x\xF0\x9F\x98\x80\0y"s);
  java->takeCalls();
  // ...and in a toast the game shows: the Java side gets the surrogate pair and the NUL.
  a.ShowToast("a\0b \xF0\x9F\x98\x80 暂无"s);
  EXPECT_EQ(java->takeCalls(),
            std::vector<std::string>{"showToast(String \"a\\u0000b \\ud83d\\ude00 \\u6682\\u65e0\") on 1"});
}

TEST_F(JniHostTest, ReportsFromAJavaThreadReachTheBridgeOnTheMainThreadInOrder) {
  AdsMgr& a = start();
  java->takeCalls();
  log.clear();
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  a.RequestRewardVideoAd([&] { ranOn.push_back(std::this_thread::get_id()); });
  EXPECT_EQ(java->takeCalls(), std::vector<std::string>{"showWaterFallRewardAd(int 101) on 1"});

  // The host's thread has sent its four reports: they wait for the frame.
  java->callStatic("awaitAnswers");
  EXPECT_EQ(eng::host::inbox().size(), 4u);
  EXPECT_TRUE(ranOn.empty()) << "nothing runs on the host's thread";
  frames(1);
  EXPECT_EQ(eng::host::inbox().size(), 0u);
  ASSERT_EQ(ranOn.size(), 1u) << "the coins are granted once";
  EXPECT_EQ(ranOn[0], mainThread);
  EXPECT_TRUE(a.isRequestAble) << "the completion reopened the reward lock";

  const std::string emoji = "\xF0\x9F\x98\x80";
  std::vector<std::string> lines;
  for (const auto& l : log.lines())
    if (l.text.rfind("QXtavix", 0) == 0 || l.text.rfind("QX :", 0) == 0 || l.text.rfind("ready", 0) == 0)
      lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ready \0 "s + emoji,
                       R"(QXtavix_onAdShow:{"type":"rewardVideo","param":"101","msg":"shown"})",
                       R"(QXtavix_onAdComplete:{"type":"rewardVideo","param":"101","msg":"done \u0000 )" + emoji + "\"}",
                       "QX :rewardVideo",
                       "QX :101",
                       "QX :done \0 "s + emoji,
                       R"(QXtavix_onAdClose:{"type":"rewardVideo","param":"101","msg":"closed"})",
                   }));
}

TEST_F(JniHostTest, QuittingAsksTheHostOrFinishesTheActivity) {
  AdsMgr& a = start();
  java->takeCalls();
  a.Quit();
  EXPECT_EQ(java->takeCalls(), std::vector<std::string>{"onQuitGame() on 1"});
  EXPECT_FALSE(e().quitRequested()) << "the host decides";
  a.isQuitByPlatform = false;
  a.Quit();
  EXPECT_EQ(java->takeCalls(), std::vector<std::string>{"finish() on 1"});
  EXPECT_TRUE(e().quitRequested());
}

TEST_F(JniHostTest, AHostWithoutTheMethodOrTheClassIsAnErrorLineNotACrash) {
  AdsMgr& a = start();
  java->takeCalls();
  // A method the host does not have: an error line, and the game goes on.
  eng::host::callHost(a.ao, "noSuchMethod", {int32_t(1)});
  EXPECT_TRUE(log.containsSubstring("host activity has no method noSuchMethod(I)V"));
  // A method of the table with the wrong arguments never leaves the game.
  eng::host::callHost(a.ao, "showToast", {int32_t(1)});
  EXPECT_TRUE(log.containsSubstring("host method showToast takes (text) -> nothing, not [1]: not sent"));
  EXPECT_TRUE(java->takeCalls().empty());
  EXPECT_EQ(eng::host::makeJniChannel(javaVm(), {"com.example.Missing", "currentActivity", ""}), nullptr);
  // What SDL hands over on a phone is a JNIEnv; its VM is this one.
  EXPECT_EQ(eng::host::javaVmOf(env()), javaVm());
  EXPECT_TRUE(log.containsSubstring("host channel: no class com.example.Missing"));
}

}  // namespace
