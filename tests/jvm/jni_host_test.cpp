// The bridge against a real Java host: a JVM started in this process through
// the invocation API, the host activity of tests/jvm/java (named as bridge.json
// names it), and the JNI channel the game uses on a phone. The Java host
// records each call with the types it was declared with, so a wrong name,
// order or type cannot reach it.
#include <jni.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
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
    JavaVMOption options[] = {{const_cast<char*>(cp.c_str()), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    // The JVM's own checks of every JNI call (tests/jvm/check_jni.sh reads its warnings).
    args.nOptions = std::getenv("MA_JVM_CHECK_JNI") ? 3 : 2;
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

// A pending Java exception is a failure of the test, described and cleared.
void checkJava(const char* what) {
  if (!env()->ExceptionCheck()) return;
  env()->ExceptionDescribe();
  env()->ExceptionClear();
  ADD_FAILURE() << what << " threw";
}

// The test's own view of the Java side, through plain JNI (not the channel).
struct JavaHost {
  jclass cls;
  JavaHost() {
    jclass local = env()->FindClass("com/monsterarena/host/GameActivity");
    checkJava("FindClass");
    cls = static_cast<jclass>(env()->NewGlobalRef(local));
    env()->DeleteLocalRef(local);
  }
  jmethodID method(const char* name, const char* sig) {
    jmethodID m = env()->GetStaticMethodID(cls, name, sig);
    checkJava(name);
    return m;
  }
  std::vector<std::string> takeCalls() {
    auto arr = static_cast<jobjectArray>(env()->CallStaticObjectMethod(cls, method("takeCalls", "()[Ljava/lang/String;")));
    checkJava("takeCalls");
    std::vector<std::string> out;
    for (jsize i = 0; arr && i < env()->GetArrayLength(arr); ++i) {
      auto s = static_cast<jstring>(env()->GetObjectArrayElement(arr, i));
      checkJava("GetObjectArrayElement");
      // The records are ASCII by construction: the Java side escapes the rest.
      const char* c = env()->GetStringUTFChars(s, nullptr);
      checkJava("GetStringUTFChars");
      out.emplace_back(c);
      env()->ReleaseStringUTFChars(s, c);
      env()->DeleteLocalRef(s);
    }
    env()->DeleteLocalRef(arr);
    return out;
  }
  void callStatic(const char* name) {
    env()->CallStaticVoidMethod(cls, method(name, "()V"));
    checkJava(name);
  }
  bool callStaticBool(const char* name) {
    const bool r = env()->CallStaticBooleanMethod(cls, method(name, "()Z"));
    checkJava(name);
    return r;
  }
  int liveThreadsNamed(const char* name) {
    jstring s = env()->NewStringUTF(name);
    checkJava("NewStringUTF");
    const int n = env()->CallStaticIntMethod(cls, method("liveThreadsNamed", "(Ljava/lang/String;)I"), s);
    checkJava("liveThreadsNamed");
    env()->DeleteLocalRef(s);
    return n;
  }
  // The host sends these reports to "SDKManager" from a thread of its own (answerFromThread).
  void reportFromThread(const std::vector<std::pair<std::string, std::string>>& reports) {
    jclass stringClass = env()->FindClass("java/lang/String");
    checkJava("FindClass");
    const auto n = static_cast<jsize>(reports.size());
    jobjectArray methods = env()->NewObjectArray(n, stringClass, nullptr);
    checkJava("NewObjectArray");
    jobjectArray texts = env()->NewObjectArray(n, stringClass, nullptr);
    checkJava("NewObjectArray");
    for (jsize i = 0; i < n; ++i) {
      jstring m = env()->NewStringUTF(reports[i].first.c_str());
      checkJava("NewStringUTF");
      jstring t = env()->NewStringUTF(reports[i].second.c_str());
      checkJava("NewStringUTF");
      env()->SetObjectArrayElement(methods, i, m);
      checkJava("SetObjectArrayElement");
      env()->SetObjectArrayElement(texts, i, t);
      checkJava("SetObjectArrayElement");
      env()->DeleteLocalRef(m);
      env()->DeleteLocalRef(t);
    }
    env()->CallStaticVoidMethod(cls, method("answerFromThread", "([Ljava/lang/String;[Ljava/lang/String;)V"), methods,
                                texts);
    checkJava("answerFromThread");
    env()->DeleteLocalRef(methods);
    env()->DeleteLocalRef(texts);
    env()->DeleteLocalRef(stringClass);
  }
  // Sets a static String field from UTF-16 code units, so the test does not
  // lean on the channel's own conversion.
  void setString(const char* field, const std::u16string& text) {
    jstring s = env()->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    checkJava("NewString");
    jfieldID f = env()->GetStaticFieldID(cls, field, "Ljava/lang/String;");
    checkJava("GetStaticFieldID");
    env()->SetStaticObjectField(cls, f, s);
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
    // The host's threads of this test send their reports within it.
    java->callStatic("awaitAnswers");
    endRun();
  }
  void endRun() {
    engine.reset();  // the bridge and its host references go before the channel
    hostbridge::tearDownRun();
  }
  // A new engine and run on the same host.
  void nextRun() {
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    SetUp();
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

TEST_F(JniHostTest, ARecreatedActivityGetsTheNextCallsAndAdvertsAndTheOldOneIsLetGo) {
  AdsMgr& a = start();
  java->takeCalls();
  // The host makes a new activity (as after a rotation): every call from then
  // on, the identity check, a toast and the adverts, reaches the new one.
  java->callStatic("recreate");
  a.RealName();
  a.ShowToast("kept");
  a.RequestAds(AdsType::ShowWaterFallBanner, 7);
  EXPECT_EQ(java->takeCalls(), (std::vector<std::string>{"verified() on 2", "showToast(String \"kept\") on 2",
                                                         "showWaterFallBannerAd(int 7) on 2"}));
  // The game holds no reference to the old activity: it can be collected.
  EXPECT_TRUE(java->callStaticBool("previousCollected"));
}

// Reports of the host, as the rewarded video's SDK sends them, and the bridge's log lines for them.
const std::vector<std::pair<std::string, std::string>> kEarlyReports = {
    {"onAdShow", R"({"type":"rewardVideo","param":"101","msg":"first"})"},
    {"onAdShow", R"({"type":"rewardVideo","param":"101","msg":"second"})"},
    {"onAdShow", R"({"type":"rewardVideo","param":"101","msg":"third"})"},
};

std::vector<std::string> reportLines(const eng::log::MemorySink& log) {
  std::vector<std::string> out;
  for (const auto& l : log.lines())
    if (l.text.rfind("QXtavix_onAdShow:", 0) == 0) out.push_back(l.text.substr(l.text.find("msg") + 6));
  return out;
}

TEST_F(JniHostTest, ReportsSentBeforeTheChannelOpensArriveInOrderOnceItOpens) {
  // No run yet: only the report entry is registered, as the game's library does when Android loads it.
  endRun();
  engine = std::make_unique<eng::Engine>();
  engine->setPrefs(prefs.get());
  ASSERT_TRUE(eng::host::registerReportEntry(javaVm(), content::loadBridgeSettings().hostActivity.activityClass));
  java->reportFromThread(kEarlyReports);
  java->callStatic("awaitAnswers");
  EXPECT_EQ(eng::host::inbox().size(), 3u) << "kept until a run opens";

  nextRun();
  start();
  EXPECT_EQ(reportLines(log), (std::vector<std::string>{"first\"}", "second\"}", "third\"}"}));
  EXPECT_EQ(eng::host::inbox().size(), 0u);
}

TEST_F(JniHostTest, TheInboxBelongsToARunAndGoesWithIt) {
  start();
  java->reportFromThread(kEarlyReports);
  java->callStatic("awaitAnswers");
  ASSERT_EQ(eng::host::inbox().size(), 3u);
  // The run ends before a frame delivers them: the next run's first frame gets none.
  endRun();
  EXPECT_EQ(eng::host::inbox().size(), 0u);
  EXPECT_TRUE(log.contains("host: 3 report(s) of the ended run dropped undelivered"));
  nextRun();
  start();
  frames(2);
  EXPECT_TRUE(reportLines(log).empty());
}

TEST_F(JniHostTest, AThreadTheChannelAttachedIsDetachedWhenItEnds) {
  AdsMgr& a = start();
  java->takeCalls();
  const char* name = eng::host::kAttachedThreadName;
  ASSERT_EQ(java->liveThreadsNamed(name), 0);
  std::promise<void> called, done;
  std::thread worker([&] {
    // A thread of the game's own, not Java's: the channel attaches it to call.
    eng::host::callHost(a.ao, "showToast", {std::string("from a worker")});
    called.set_value();
    done.get_future().wait();
  });
  called.get_future().wait();
  EXPECT_EQ(java->liveThreadsNamed(name), 1) << "attached while it lives";
  done.set_value();
  worker.join();
  EXPECT_EQ(java->liveThreadsNamed(name), 0) << "detached when it ended";
  EXPECT_EQ(java->takeCalls(), std::vector<std::string>{"showToast(String \"from a worker\") on 1 from " + std::string(name)});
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

// The Android project's activity (android/, compiled against our stand-ins of
// Android's classes) in a class loader of its own, beside the test host of the
// same name: it has every method of the game's table with its JNI signature,
// the field bridge.json names, and the native report entry.
TEST(AndroidHostActivity, HasEveryMethodTheGameCallsAndTheReportEntry) {
  ASSERT_NE(javaVm(), nullptr);
  JNIEnv* e = env();
  ASSERT_EQ(e->PushLocalFrame(64), 0);
  jclass fileClass = e->FindClass("java/io/File");
  jobject dir = e->NewObject(fileClass, e->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                             e->NewStringUTF(MA_ANDROID_HOST_CLASSES));
  checkJava("File");
  jobject uri = e->CallObjectMethod(dir, e->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
  checkJava("toURI");
  jclass uriClass = e->FindClass("java/net/URI");
  jobject url = e->CallObjectMethod(uri, e->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
  checkJava("toURL");
  jclass urlClass = e->FindClass("java/net/URL");
  jobjectArray urls = e->NewObjectArray(1, urlClass, url);
  checkJava("URL[]");
  jclass loaderClass = e->FindClass("java/net/URLClassLoader");
  // The parent is the boot loader: the test host of the same name stays out of reach.
  jobject loader = e->NewObject(loaderClass, e->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V"),
                                urls, nullptr);
  checkJava("URLClassLoader");
  jstring name = e->NewStringUTF(content::loadBridgeSettings().hostActivity.activityClass.c_str());
  auto cls = static_cast<jclass>(e->CallObjectMethod(
      loader, e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;"), name));
  checkJava("loadClass");
  ASSERT_NE(cls, nullptr);

  for (const auto& m : eng::host::hostMethods()) {
    SCOPED_TRACE(m.name);
    const std::string desc = eng::host::jniDescriptor(m.signature);
    EXPECT_NE(e->GetMethodID(cls, m.name, desc.c_str()), nullptr) << desc;
    e->ExceptionClear();
  }
  EXPECT_NE(e->GetStaticMethodID(cls, eng::host::kReportMethodName, eng::host::kReportMethodSignature), nullptr);
  e->ExceptionClear();
  EXPECT_NE(e->GetStaticFieldID(cls, content::loadBridgeSettings().hostActivity.currentActivityField.c_str(),
                                "Lcom/monsterarena/host/GameActivity;"),
            nullptr);
  e->ExceptionClear();
  e->PopLocalFrame(nullptr);
}

}  // namespace
