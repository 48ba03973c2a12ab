#pragma once
// The bridge to the host application: adverts, toasts, dialogs, the identity
// check, quitting and analytics all go through the one AdsMgr instance, and the
// host's reports come back as messages to its object "SDKManager".
//
//   if (auto* ads = hostbridge::AdsMgr::ins.get()) ads->RequestNativeInterstitialAd();
//   hostbridge::AdsMgr::ins->RequestRewardVideoAd([] { grantCoins(); });
//
// `ins` is a checked reference: using it while no bridge exists throws
// MissingReference (the engine logs it and stops the handler); callers that may
// run without a bridge test it first.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/host/host_channel.h"

namespace hostbridge {

// What a screen hands to the bridge to run when the host reports an outcome;
// may be empty.
using Action = std::function<void()>;

// Kinds of advert request; the names appear in the request log line.
enum class AdsType : int32_t {
  Null = 0,
  ShowBanner = 1,
  CloseBanner = 2,
  ShowNativeBanner = 3,
  CloseNativeBanner = 4,
  ShowInterstitialAd = 5,
  ShowReward = 6,
  ShowFullScreenVideo = 7,
  ShowNativeInterstitialAd = 8,
  ShowSplashAd = 9,
  ShowMultipleNativeInterstitialAd = 10,
  ShowNativePatch = 11,
  CloseNativePatch = 12,
  ShowWaterFallBanner = 13,
  CloseWaterFallBanner = 14,
  ShowWaterFallInterstitialAd = 15,
  ShowWaterFallReward = 16,
  ShowWaterFallPatch = 17,
  CloseWaterFallPatch = 18,
  ShowWaterFallFloatIconAd = 19,
  CloseWaterFallFloatIconAd = 20,
};

// The kind's name, or its number when outside the enumeration.
std::string adsTypeName(AdsType t);
// The host method a kind calls; empty for Null and values outside 1..20.
const char* adsTypeMethod(AdsType t);

// Analytics event kinds; the game names none, rows and requests carry numbers.
enum class TDDataType : int32_t {};

// One row of the analytics table: the host's event id for a kind.
struct TDDataItem {
  TDDataType type{0};
  std::string evtId;
};
std::string inspectValue(const TDDataItem& item);

// The record every advert report carries, all three keys JSON strings.
struct CallBackJson {
  std::string type;
  std::string param;
  std::string msg;
};

// Result codes of the host's start-up, login and identity-check flows.
struct callBcakState {
  static inline const int32_t CODE_INIT_SDK_ACTIVITY_SUCCESS = 101;
  static inline const int32_t CODE_INIT_SDK_ACTIVITY_FAILED = 110;
  static inline const int32_t CODE_LOGIN_SUCCESS = 301;
  static inline const int32_t CODE_LOGIN_FAILED = 310;
  static inline const int32_t CODE_LOGIN_CANCEL = 320;
  static inline const int32_t CODE_VERIFIED_SUCCESS_18_TO_MAX = 401;
  static inline const int32_t CODE_VERIFIED_SUCCESS_16_TO_18 = 402;
  static inline const int32_t CODE_VERIFIED_SUCCESS_0_TO_16 = 403;
  static inline const int32_t CODE_VERIFIED_FAILED_RESUME_GAME = 410;
  static inline const int32_t CODE_VERIFIED_FAILED_STOP_GAME = 411;
};

// The record of a login or identity-check outcome (no entry point receives it yet).
struct loginOrRealNameCallBackInfo {
  std::string code;
  std::string msg;
};

// Reads a report's text as a CallBackJson; false when it is not a JSON object.
// String fields are taken as they are, integer fields as their decimal text,
// anything else counts as absent.
bool parseCallBackJson(const std::string& text, CallBackJson& out);
// Decimal 32-bit integer with surrounding blanks and one leading sign allowed.
bool parsePlacementKey(const std::string& text, int32_t& out);

class AdsMgr : public eng::Behaviour {
 public:
  // The registered instance; absent until a bridge object wakes, and after it dies.
  static eng::Ref<AdsMgr> ins;

  // ---- fields, in declaration order
  bool isDemoAPK = false;      // scene setting: the bridge does not talk to the host
  bool isRequestAble = true;   // reward lock
  bool isRunning = false;      // reward cool-down waiting
  eng::host::HostRef ac;  // the host's player class the activity was read from
  eng::host::HostRef ao;  // the host activity: target of every host call
  bool isEditor = true;        // not started
  std::string channel;         // distribution channel reported by the host
  bool isRefreshBanner1 = true;
  float bannerRefreshMaxTime = 15.f;
  float bannerRefreshCurTime1 = 0.f;
  float InterstitialAdRefreshMaxTime = 30.f;
  float InterstitialAdRefreshCurTime = 0.f;
  bool isUpdateToQuit = true;    // scene setting "是否全局响应安卓Esc返回按键"
  bool isQuitByPlatform = true;  // scene setting "是否调用渠道方的退出"
  std::map<int32_t, Action> onAdCompleteDic;
  std::map<int32_t, Action> onAdFailedDic;
  std::map<int32_t, Action> onAdShowDic;
  std::map<int32_t, Action> onAdCloseDic;

  // Placement ids sent to the host; fixed.
  const int32_t m_BannerAdParam1 = 1200;
  const int32_t m_BannerAdParam2 = 1300;
  const int32_t m_InterstitialAdParam = 16;
  const int32_t m_InterstitialAdParam2 = 17;
  const int32_t m_InterstitialAdParam3 = 18;
  const int32_t m_FullScreenAdParam = 1001;
  const int32_t m_PatchAdParam1 = 10001;
  const int32_t m_PatchAdParam2 = 10002;
  const int32_t m_PatchAdParam3 = 10003;
  const int32_t m_PatchAdParam4 = 10004;
  const int32_t m_PatchAdParam5 = 10005;
  const int32_t m_PatchAdParam6 = 10006;
  const int32_t m_PatchAdParam7 = 10007;
  const int32_t m_PatchAdParam8 = 10008;
  const int32_t m_PatchAdParam9 = 10009;
  const int32_t m_PatchAdParam10 = 100010;  // six digits, as the host has it
  const int32_t m_RewardVideoAdParam = 101;
  const int32_t m_FloatIconAdParam = 1400;

  std::vector<TDDataItem> tdDataItems;  // scene setting: analytics table

  // ---- lifecycle
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  void publish(eng::Publisher& p) override;

  // ---- host operations other than adverts
  void Quit();
  void ShowToast(const std::string& str);
  void ShowPrivacyDialog(int32_t type);
  void RealName();
  void Jump(int32_t type);
  void Clear();

  // ---- advert requests
  void RequestAds(AdsType Type, int32_t param);
  void ShowBanner(int32_t param);
  void CloseBanner(int32_t param);
  void OnUpdateBannerPaused(bool pause, int32_t param);
  void ShowFloatIcon();
  void CloseFloatIcon();
  void RequreFloatIcon();
  void RequestNativeInterstitialAd(Action onCloseCallBack = {});
  void RequestNativeInterstitialAd2(Action onShowCallBack = {}, Action onCloseCallBack = {});
  void RequestNativeInterstitialAd3(Action onCloseCallBack = {});
  void RequestWaterFallPatchAd(int32_t param, Action onCloseCallBack = {});
  void ClosePatchAd(int32_t param);
  void RequestRewardVideoAd(Action onCompleteCallBack = {});

  // ---- host reports (each takes the JSON record as text)
  void onAdReady(const std::string& obj);
  void onAdShow(const std::string& obj);
  void onAdClick(const std::string& obj);
  void onAdClose(const std::string& obj);
  void onAdFailed(const std::string& obj);
  void onAdComplete(const std::string& obj);

  // ---- analytics
  void ReportTalkingDataEvent(TDDataType type, const std::string& desc);
  void ReportTalkingDataEvent(TDDataType type);

 private:
  eng::Routine CoolDwon();
  void initAds();
  // A call on the host activity; dropped (nullopt) when none is known.
  std::optional<std::string> callActivity(const std::string& method, const std::vector<eng::host::Arg>& args);
  void quitNow();
  bool registered_ = false;
  eng::host::HostChannel* startedOn_ = nullptr;  // the channel ac and ao come from
};

}  // namespace hostbridge
