/*
 * Connects the game to its host activity for adverts, dialogs, analytics and quitting. An advert
 * request stores the caller's actions in maps keyed by placement number, then sends a host method
 * name and that number through callActivity. The host's answer arrives later as JSON text in one
 * of the onAd handlers, which reads the number back from "param" and runs the action stored under
 * it. One instance registers itself in awake; start then fetches the activity and channel, and
 * host calls made through callActivity do nothing before that. Demo and editor modes skip the
 * host, and several requests then run their callback at once.
 */
#include "hostbridge/AdsMgr.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"

namespace hostbridge {

eng::Ref<AdsMgr> AdsMgr::ins;

namespace {

struct KindInfo {
  const char* name;
  const char* method;
};

// A row's position is its AdsType value, so the rows must stay in the enum's order. Value 1, for
// example, is logged as "ShowBanner" and calls "showBanner". The empty method in row 0 makes
// RequestAds send nothing.
constexpr KindInfo kKinds[] = {
    {"Null", ""},
    {"ShowBanner", "showBanner"},
    {"CloseBanner", "closeBanner"},
    {"ShowNativeBanner", "showNativeBanner"},
    {"CloseNativeBanner", "closeNativeBanner"},
    {"ShowInterstitialAd", "showInterstitialAd"},
    {"ShowReward", "showRewardVideo"},
    {"ShowFullScreenVideo", "showFullVideo"},
    {"ShowNativeInterstitialAd", "showNativeInterstitialAd"},
    {"ShowSplashAd", "showSplashAd"},
    {"ShowMultipleNativeInterstitialAd", "showMultipleNativeInterstitialAd"},
    {"ShowNativePatch", "showNativePatch"},
    {"CloseNativePatch", "closeNativePatch"},
    {"ShowWaterFallBanner", "showWaterFallBannerAd"},
    {"CloseWaterFallBanner", "closeWaterFallBannerAd"},
    {"ShowWaterFallInterstitialAd", "showWaterFallInterstitialAd"},
    {"ShowWaterFallReward", "showWaterFallRewardAd"},
    {"ShowWaterFallPatch", "showWaterFallPatchAd"},
    {"CloseWaterFallPatch", "closeWaterFallPatchAd"},
    {"ShowWaterFallFloatIconAd", "showWaterFallFloatIconAd"},
    {"CloseWaterFallFloatIconAd", "closeWaterFallFloatIconAd"},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

const char* boolText(bool b) { return b ? "True" : "False"; }

std::string num(int32_t v) { return std::to_string(v); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A field of the record as text: strings as they are, integers in decimal.
std::string textField(const nlohmann::json& j, const char* key) {
  // "param" may come as the string "12" or the number 12 and reads the same. A missing key, a
  // fraction, null or a nested value gives empty text, which parsePlacementKey later rejects.
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  return {};
}

void run(const Action& a) {
  if (a) a();
}

}  // namespace

// A value outside the table is written as its number, so 50 becomes "50" in the log.
std::string adsTypeName(AdsType t) {
  int v = static_cast<int>(t);
  if (v >= 0 && v < kKindCount) return kKinds[v].name;
  return std::to_string(v);
}

// Never returns null: unknown kinds give an empty string, which lets RequestAds test the first
// character without another check.
const char* adsTypeMethod(AdsType t) {
  int v = static_cast<int>(t);
  if (v >= 0 && v < kKindCount) return kKinds[v].method;
  return "";
}

std::string inspectValue(const TDDataItem& item) {
  return "{\"type\":" + std::to_string(static_cast<int32_t>(item.type)) + ",\"evtId\":" + eng::jsonQuote(item.evtId) +
         "}";
}

// Malformed text is reported by the return value instead of an exception, because the parser is
// told not to throw. Bad UTF-8 is repaired first so that a stray byte does not discard the whole
// report. Arrays and bare values are refused, and `out` is left untouched on failure.
bool parseCallBackJson(const std::string& text, CallBackJson& out) {
  nlohmann::json j = nlohmann::json::parse(eng::wellFormedUtf8(text), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return false;
  out.type = textField(j, "type");
  out.param = textField(j, "param");
  out.msg = textField(j, "msg");
  return true;
}

// Accepts one whole decimal number with an optional sign and blanks around it: " -12 " gives -12,
// while "", "+", "1.5" and "12a" are refused. `out` is written only on success.
bool parsePlacementKey(const std::string& s, int32_t& out) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  bool negative = false;
  if (b < e && (s[b] == '+' || s[b] == '-')) {
    negative = s[b] == '-';
    ++b;
  }
  if (b == e) return false;
  int64_t v = 0;
  for (size_t i = b; i < e; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // Checked after each digit, so a long run of digits stops here before the 64-bit value can
    // overflow. 2147483648 itself must pass, because with a minus sign it is the smallest int32;
    // the range check below refuses it when positive.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// ------------------------------------------------------------------ lifecycle

void AdsMgr::awake() {
  // An instance already marked as destroyed does not count as the holder, so a new one can take
  // its place.
  if (AdsMgr* other = ins.get(); other && other != this && !other->object().destroyed()) {
    // A later copy (the first scene loaded again): gone before any of its steps run.
    engine().destroy(gameObject());
    return;
  }
  ins = this;
  // Stays false on a duplicate, which makes start return early should it still be called.
  registered_ = true;
  object().setName("SDKManager");
  engine().dontDestroyOnLoad(gameObject());
}

// Keeps the channel object, asks it for the player class and then the current activity, and sends
// the first host call, "getChannel". With no channel both handles are null, that call gives
// nothing, and the adverts are never initialised. The handles must be set before the call because
// callActivity depends on them.
void AdsMgr::start() {
  if (!registered_ || isDemoAPK) return;
  isEditor = false;
  // Remembered so that callActivity can tell whether the channel has been swapped since.
  startedOn_ = eng::host::channel();
  ac = startedOn_ ? startedOn_->playerClass() : nullptr;
  ao = ac ? startedOn_->currentActivity(ac) : nullptr;
  auto reported = callActivity("getChannel", {});
  if (!reported) return;
  channel = *reported;
  initAds();
}

void AdsMgr::initAds() {
  // Placements are initialised for this one channel only; on others the delayed icon and banner
  // below are not scheduled either.
  if (isEditor || channel != "xiaomi") return;
  callActivity("initWaterFallBannerAd", {std::string("Banner1"), std::string(), m_BannerAdParam1, -1});
  callActivity("initWaterFallPatchAd", {std::string("Patch1"), std::string(), m_PatchAdParam1, -1});
  callActivity("initWaterFallRewardAd", {std::string("RewardVideo1"), std::string(), m_RewardVideoAdParam, -1});
  callActivity("initWaterFallFloatIconAd", {std::string("Float"), std::string(), m_FloatIconAdParam, -1});
  callActivity("initWaterFallInterstitialAd", {std::string("Insert1"), std::string(), m_InterstitialAdParam, -1});
  // The delayed call goes by name, so this string must match the handler registered in publish.
  // Five seconds later it opens the floating icon and the first banner.
  invoke("RequreFloatIcon", 5.f);
  eng::log::info("初始化广告");
}

void AdsMgr::update() {
  if (!isDemoAPK && isUpdateToQuit && eng::Input::of(engine()).backPressed()) Quit();
}

// A duplicate being removed must not clear the reference to the instance that stays.
void AdsMgr::onDestroy() {
  if (ins.get() == this) ins = nullptr;
}

std::optional<std::string> AdsMgr::callActivity(const std::string& method, const std::vector<eng::host::Arg>& args) {
  // A channel replaced or removed since start-up is no longer our activity.
  if (!ao || startedOn_ != eng::host::channel()) return std::nullopt;
  // An empty result means no usable activity or no answer from the host. Most callers ignore it,
  // so their requests simply have no effect without a host.
  return eng::host::callHost(ao, method, args);
}

void AdsMgr::quitNow() {
  // Preferences are written out before the activity is told to finish, since the process may not
  // live long afterwards.
  if (engine().hasPrefs()) engine().prefs().flush();
  // The host's activity ends with the game, as the back key would end it.
  if (auto* ch = eng::host::channel())
    if (auto activity = eng::host::findActivity()) ch->finishActivity(activity);
  engine().requestQuit();
}

// ------------------------------------------------------------------ host operations

void AdsMgr::Quit() {
  if (isDemoAPK) {
    quitNow();
    return;
  }
  if (isEditor) eng::log::error(std::string("onQuitGame===>>>") + boolText(isQuitByPlatform));
  // Here the host is only told that the player wants to leave. The engine is not asked to quit, so
  // the decision rests with the host.
  if (isQuitByPlatform) {
    callActivity("onQuitGame", {});
    return;
  }
  quitNow();
}

void AdsMgr::ShowToast(const std::string& str) {
  if (isDemoAPK) return;
  eng::log::info("ShowToast" + str);
  if (eng::host::runningOnAndroid()) callActivity("showToast", {str});
}

void AdsMgr::ShowPrivacyDialog(int32_t type) {
  if (isDemoAPK) return;
  // Type 0 is logged as the privacy policy and any other value as the age notice; the host gets
  // the number unchanged.
  eng::log::info((type == 0 ? std::string("展示隐私协议") : std::string("展示适龄提示")) + num(type));
  if (!isEditor) callActivity("showPrivacyDialog", {type});
}

void AdsMgr::RealName() {
  if (!eng::host::runningOnAndroid()) return;
  // Read afresh, class and activity: the identity check does not rely on what
  // start-up kept (the host may have made a new activity since).
  if (auto activity = eng::host::findActivity()) eng::host::callHost(activity, "verified", {});
}

void AdsMgr::Jump(int32_t type) {
  if (isDemoAPK) return;
  callActivity("jump", {type});
}

// Empties the whole preference store, not just values tied to adverts.
void AdsMgr::Clear() { engine().prefs().deleteAll(); }

// ------------------------------------------------------------------ advert requests

void AdsMgr::RequestAds(AdsType Type, int32_t param) {
  if (isDemoAPK) return;
  // Logged before the checks below, so a request shows up in the log even when it is not sent.
  eng::log::error("OnAdRequest------Type: " + adsTypeName(Type) + " Param: " + num(param));
  if (isEditor || !ao) return;
  // The splash advert is sent without an argument; the other kinds pass their placement number.
  if (Type == AdsType::ShowSplashAd) {
    callActivity("showSplashAd", {});
    return;
  }
  const char* method = adsTypeMethod(Type);
  // The null kind and values outside the table have an empty method name and stop here.
  if (*method) callActivity(method, {param});
}

void AdsMgr::OnUpdateBannerPaused(bool pause, int32_t param) {
  if (isDemoAPK) return;
  eng::log::info(std::string(boolText(pause)) + "刷新banner" + num(param));
  // The flag and the timer are reset before the request goes out, so each show or close starts a
  // fresh refresh period.
  isRefreshBanner1 = !pause;
  bannerRefreshCurTime1 = 0.f;
  if (pause) {
    RequestAds(AdsType::CloseWaterFallBanner, param);
    eng::log::info("关闭banner" + num(param));
  } else {
    RequestAds(AdsType::ShowWaterFallBanner, param);
  }
}

// Showing a banner means resuming its refresh and closing it means pausing, so both share one path
// and the flag cannot disagree with the last request.
void AdsMgr::ShowBanner(int32_t param) { OnUpdateBannerPaused(false, param); }
void AdsMgr::CloseBanner(int32_t param) { OnUpdateBannerPaused(true, param); }

void AdsMgr::ShowFloatIcon() {
  if (isDemoAPK) return;
  eng::log::info("打开悬浮icon");
  RequestAds(AdsType::ShowWaterFallFloatIconAd, m_FloatIconAdParam);
}

void AdsMgr::CloseFloatIcon() {
  if (isDemoAPK) return;
  eng::log::info("关闭悬浮icon");
  RequestAds(AdsType::CloseWaterFallFloatIconAd, m_FloatIconAdParam);
}

void AdsMgr::RequreFloatIcon() {
  if (isDemoAPK) return;
  ShowFloatIcon();
  OnUpdateBannerPaused(false, m_BannerAdParam1);
}

// The callback means "carry on with the game", so it is stored for both close and failure. In demo
// and editor modes there is no advert to wait for and it runs at once, before this call returns.
void AdsMgr::RequestNativeInterstitialAd(Action onCloseCallBack) {
  if (isDemoAPK) {
    run(onCloseCallBack);
    return;
  }
  eng::log::info("显示插屏1");
  if (isEditor) {
    run(onCloseCallBack);
    return;
  }
  // Copy first, move second: the other way round would store an empty action for failures. Both
  // are stored before the request so that even an immediate report finds them.
  onAdFailedDic[m_InterstitialAdParam] = onCloseCallBack;
  onAdCloseDic[m_InterstitialAdParam] = std::move(onCloseCallBack);
  RequestAds(AdsType::ShowWaterFallInterstitialAd, m_InterstitialAdParam);
}

// Works like RequestNativeInterstitialAd but under its own placement number, so the two can wait
// for reports without replacing each other's actions.
void AdsMgr::RequestNativeInterstitialAd3(Action onCloseCallBack) {
  if (isDemoAPK) {
    run(onCloseCallBack);
    return;
  }
  eng::log::info("显示插屏3");
  if (isEditor) {
    run(onCloseCallBack);
    return;
  }
  onAdFailedDic[m_InterstitialAdParam3] = onCloseCallBack;
  onAdCloseDic[m_InterstitialAdParam3] = std::move(onCloseCallBack);
  RequestAds(AdsType::ShowWaterFallInterstitialAd, m_InterstitialAdParam3);
}

// Also takes an action for the moment the advert appears. The close action is copied rather than
// moved because the demo and editor branches below still run it; in those modes the show action is
// not run.
void AdsMgr::RequestNativeInterstitialAd2(Action onShowCallBack, Action onCloseCallBack) {
  onAdShowDic[m_InterstitialAdParam2] = std::move(onShowCallBack);
  onAdFailedDic[m_InterstitialAdParam2] = onCloseCallBack;
  onAdCloseDic[m_InterstitialAdParam2] = onCloseCallBack;
  if (isDemoAPK) {
    run(onCloseCallBack);
    return;
  }
  eng::log::info("显示插屏2");
  if (isEditor) {
    run(onCloseCallBack);
    return;
  }
  RequestAds(AdsType::ShowWaterFallInterstitialAd, m_InterstitialAdParam2);
}

void AdsMgr::RequestWaterFallPatchAd(int32_t param, Action onCloseCallBack) {
  eng::log::info("显示贴片" + num(param));
  if (isEditor) {
    if (onCloseCallBack) {
      onCloseCallBack();
      eng::log::info("关闭贴片" + num(param));
    }
    return;
  }
  // The caller chooses the number, so patches with different numbers can wait side by side. A
  // second request with the same number replaces the earlier close action. No failure action is
  // stored here.
  onAdCloseDic[param] = std::move(onCloseCallBack);
  RequestAds(AdsType::ShowWaterFallPatch, param);
}

void AdsMgr::ClosePatchAd(int32_t param) {
  eng::log::info("关闭贴片" + num(param));
  RequestAds(AdsType::CloseWaterFallPatch, param);
}

// Lets one reward video through at a time. An accepted request blocks further ones until the video
// completes or the running cool-down ends, whichever is first. If a video completes after 4
// seconds, a request at 5 seconds is accepted without a second routine, and the first routine
// still ends at 10.
void AdsMgr::RequestRewardVideoAd(Action onCompleteCallBack) {
  if (isDemoAPK) {
    run(onCompleteCallBack);
    return;
  }
  // A refused request is dropped without running its callback, so the caller gets no reward and no
  // notice.
  if (!isRequestAble) return;
  bool coolingDown = isRunning;
  isRequestAble = false;
  if (!coolingDown) startRoutine(CoolDwon(), "CoolDwon");
  // The reward is given before requests reopen, so one made from inside the action is refused
  // unless the cool-down has already reopened them.
  Action chain = [this, action = std::move(onCompleteCallBack)] {
    run(action);
    isRequestAble = true;
  };
  eng::log::info("QX+观看激励视频");
  if (isEditor) {
    chain();
    eng::log::info("QX+激励视频关闭");
    return;
  }
  // Only completion is stored, so a video that is closed early or fails gives no reward; requests
  // then reopen through the cool-down.
  onAdCompleteDic[m_RewardVideoAdParam] = std::move(chain);
  RequestAds(AdsType::ShowWaterFallReward, m_RewardVideoAdParam);
}

// Reopens requests even if the host never reports back. isRunning spans the whole wait and keeps a
// second routine from starting beside this one.
eng::Routine AdsMgr::CoolDwon() {
  isRunning = true;
  co_await eng::seconds(10.0);
  isRequestAble = true;
  isRunning = false;
}

// ------------------------------------------------------------------ host reports

// The report as it is logged: bad bytes replaced, the rest unchanged.
static std::string logged(const std::string& obj) { return eng::wellFormedUtf8(obj); }

void AdsMgr::onAdReady(const std::string& obj) { eng::log::info(logged(obj)); }

void AdsMgr::onAdShow(const std::string& obj) {
  eng::log::info("QXtavix_onAdShow:" + logged(obj));
  CallBackJson rec;
  int32_t key = 0;
  // A report that is not a JSON object, or whose "param" is not a whole number, is logged and then
  // dropped.
  if (!parseCallBackJson(obj, rec) || !parsePlacementKey(rec.param, key)) return;
  auto it = onAdShowDic.find(key);
  if (it == onAdShowDic.end() || !it->second) return;
  Action action = it->second;  // a copy: the action may store a new one under its key
  action();
}

void AdsMgr::onAdClick(const std::string& obj) { eng::log::info("QXtavix_onAdClick:" + logged(obj)); }

void AdsMgr::onAdClose(const std::string& obj) {
  eng::log::info("QXtavix_onAdClose:" + logged(obj));
  CallBackJson rec;
  int32_t key = 0;
  if (!parseCallBackJson(obj, rec) || !parsePlacementKey(rec.param, key)) return;
  auto it = onAdCloseDic.find(key);
  if (it == onAdCloseDic.end() || !it->second) return;
  // Emptied before it runs, so that a request the action makes for the same
  // placement keeps its own close action.
  Action action = std::move(it->second);
  // Moving from an action does not promise to leave it empty. Clearing it makes a repeated close
  // report for this placement do nothing.
  it->second = nullptr;
  action();
}

void AdsMgr::onAdFailed(const std::string& obj) {
  eng::log::info("QXtavix_onAdFailed:" + logged(obj));
  CallBackJson rec;
  if (!parseCallBackJson(obj, rec)) return;
  // Compared as text before the number is parsed, and only for the reward placement, where the
  // player asked for the video and should learn that none is available.
  if (rec.param == num(m_RewardVideoAdParam)) ShowToast("暂无广告资源");
  int32_t key = 0;
  if (!parsePlacementKey(rec.param, key)) return;
  auto it = onAdFailedDic.find(key);
  if (it == onAdFailedDic.end() || !it->second) return;
  // Copied and left in the map, unlike in onAdClose, so another failure report for the placement
  // would run it again.
  Action action = it->second;
  action();
}

void AdsMgr::onAdComplete(const std::string& obj) {
  eng::log::info("QXtavix_onAdComplete:" + logged(obj));
  CallBackJson rec;
  if (!parseCallBackJson(obj, rec)) return;
  eng::log::info("QX :" + rec.type);
  eng::log::info("QX :" + rec.param);
  eng::log::info("QX :" + rec.msg);
  int32_t key = 0;
  if (!parsePlacementKey(rec.param, key)) return;
  eng::log::error("===>>>" + num(key));
  auto it = onAdCompleteDic.find(key);
  if (it == onAdCompleteDic.end()) return;
  eng::log::error("===>>>1");
  // For the reward video this is the chain built in RequestRewardVideoAd, which pays out and then
  // reopens requests. The copy keeps it alive if the action starts a new request and overwrites
  // its own entry.
  Action action = it->second;
  eng::log::error("===>>>2");
  if (!action) return;
  action();
  eng::log::error("===>>>3");
}

// ------------------------------------------------------------------ analytics

void AdsMgr::ReportTalkingDataEvent(TDDataType type, const std::string& desc) {
  // The first row with a matching type supplies the event id; a type with no row sends nothing.
  for (const auto& row : tdDataItems) {
    if (row.type != type) continue;
    callActivity("tdEvent", {row.evtId, desc});
    return;
  }
}

void AdsMgr::ReportTalkingDataEvent(TDDataType type) { ReportTalkingDataEvent(type, "1:1"); }

// ------------------------------------------------------------------ inspect and handlers

void AdsMgr::publish(eng::Publisher& p) {
  p.field("ins", ins);
  p.field("isDemoAPK", isDemoAPK);
  p.field("isRequestAble", isRequestAble);
  p.field("isRunning", isRunning);
  // The two host handles are published as plain words that only tell whether each is set.
  p.field("ac", ac ? "host" : "none");
  p.field("ao", ao ? "host activity" : "none");
  p.field("isEditor", isEditor);
  p.field("channel", channel);
  p.field("isRefreshBanner1", isRefreshBanner1);
  p.field("bannerRefreshMaxTime", bannerRefreshMaxTime);
  p.field("bannerRefreshCurTime1", bannerRefreshCurTime1);
  p.field("InterstitialAdRefreshMaxTime", InterstitialAdRefreshMaxTime);
  p.field("InterstitialAdRefreshCurTime", InterstitialAdRefreshCurTime);
  p.field("isUpdateToQuit", isUpdateToQuit);
  p.field("isQuitByPlatform", isQuitByPlatform);
  p.field("onAdCompleteDic", onAdCompleteDic);
  p.field("onAdFailedDic", onAdFailedDic);
  p.field("onAdShowDic", onAdShowDic);
  p.field("onAdCloseDic", onAdCloseDic);
  p.field("m_BannerAdParam1", m_BannerAdParam1);
  p.field("m_BannerAdParam2", m_BannerAdParam2);
  p.field("m_InterstitialAdParam", m_InterstitialAdParam);
  p.field("m_InterstitialAdParam2", m_InterstitialAdParam2);
  p.field("m_InterstitialAdParam3", m_InterstitialAdParam3);
  p.field("m_FullScreenAdParam", m_FullScreenAdParam);
  p.field("m_PatchAdParam1", m_PatchAdParam1);
  p.field("m_PatchAdParam2", m_PatchAdParam2);
  p.field("m_PatchAdParam3", m_PatchAdParam3);
  p.field("m_PatchAdParam4", m_PatchAdParam4);
  p.field("m_PatchAdParam5", m_PatchAdParam5);
  p.field("m_PatchAdParam6", m_PatchAdParam6);
  p.field("m_PatchAdParam7", m_PatchAdParam7);
  p.field("m_PatchAdParam8", m_PatchAdParam8);
  p.field("m_PatchAdParam9", m_PatchAdParam9);
  p.field("m_PatchAdParam10", m_PatchAdParam10);
  p.field("m_RewardVideoAdParam", m_RewardVideoAdParam);
  p.field("m_FloatIconAdParam", m_FloatIconAdParam);
  p.field("tdDataItems", tdDataItems);

  // Wraps methods whose callbacks have default values as handlers without arguments. Called by
  // name, they run with those defaults.
  auto plain = [&p](std::string_view name, std::function<void()> fn) {
    eng::Handler h;
    h.kind = eng::HandlerKind::None;
    h.none = std::move(fn);
    p.handler(name, std::move(h));
  };
  p.handler("Quit", this, &AdsMgr::Quit);
  p.handler("ShowToast", this, &AdsMgr::ShowToast);
  p.handler("ShowPrivacyDialog", this, &AdsMgr::ShowPrivacyDialog);
  p.handler("RealName", this, &AdsMgr::RealName);
  p.handler("Jump", this, &AdsMgr::Jump);
  p.handler("Clear", this, &AdsMgr::Clear);
  p.handler("ShowBanner", this, &AdsMgr::ShowBanner);
  p.handler("CloseBanner", this, &AdsMgr::CloseBanner);
  p.handler("ShowFloatIcon", this, &AdsMgr::ShowFloatIcon);
  p.handler("CloseFloatIcon", this, &AdsMgr::CloseFloatIcon);
  p.handler("RequreFloatIcon", this, &AdsMgr::RequreFloatIcon);
  plain("RequestNativeInterstitialAd", [this] { RequestNativeInterstitialAd(); });
  plain("RequestNativeInterstitialAd2", [this] { RequestNativeInterstitialAd2(); });
  plain("RequestNativeInterstitialAd3", [this] { RequestNativeInterstitialAd3(); });
  {
    eng::Handler h;
    // The handler carries only the placement number, so the close action is left at its default.
    h.kind = eng::HandlerKind::Int;
    h.integer = [this](int param) { RequestWaterFallPatchAd(param); };
    p.handler("RequestWaterFallPatchAd", std::move(h));
  }
  p.handler("ClosePatchAd", this, &AdsMgr::ClosePatchAd);
  plain("RequestRewardVideoAd", [this] { RequestRewardVideoAd(); });
  {
    eng::Handler h;
    h.kind = eng::HandlerKind::Int;
    // The lambda picks the overload without a description, which then sends "1:1".
    h.integer = [this](int type) { ReportTalkingDataEvent(static_cast<TDDataType>(type)); };
    p.handler("ReportTalkingDataEvent", std::move(h));
  }
  p.handler("onAdReady", this, &AdsMgr::onAdReady);
  p.handler("onAdShow", this, &AdsMgr::onAdShow);
  p.handler("onAdClick", this, &AdsMgr::onAdClick);
  p.handler("onAdClose", this, &AdsMgr::onAdClose);
  p.handler("onAdFailed", this, &AdsMgr::onAdFailed);
  p.handler("onAdComplete", this, &AdsMgr::onAdComplete);
}

}  // namespace hostbridge
