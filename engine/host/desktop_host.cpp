/*
 * Plays the platform's part for a game on the desktop: it records the calls the game makes and,
 * with autoAds set, answers advert requests itself. Answers are queued as reports with a due time;
 * advance, run at the end of each frame once attached, posts the due ones to the inbox, from which
 * deliverInbox hands them on. Adverts are tracked twice: active_ changes as soon as a request is
 * accepted, while state_.shown follows the reports as they go out.
 */
#include "engine/host/desktop_host.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/publish.h"
#include "engine/host/inbox.h"

namespace eng::host {

namespace {

// Ties a method name to its advert family; show is false for the methods that close.
struct AdMethod {
  const char* method;
  AdKind kind;
  bool show;
};

// Every advert method the game can call, by family.
constexpr AdMethod kAdMethods[] = {
    {"showWaterFallBannerAd", AdKind::Banner, true},
    {"closeWaterFallBannerAd", AdKind::Banner, false},
    {"showBanner", AdKind::Banner, true},
    {"closeBanner", AdKind::Banner, false},
    {"showNativeBanner", AdKind::Banner, true},
    {"closeNativeBanner", AdKind::Banner, false},
    {"showWaterFallFloatIconAd", AdKind::FloatIcon, true},
    {"closeWaterFallFloatIconAd", AdKind::FloatIcon, false},
    {"showWaterFallPatchAd", AdKind::Patch, true},
    {"closeWaterFallPatchAd", AdKind::Patch, false},
    {"showNativePatch", AdKind::Patch, true},
    {"closeNativePatch", AdKind::Patch, false},
    {"showWaterFallInterstitialAd", AdKind::Interstitial, true},
    {"showInterstitialAd", AdKind::Interstitial, true},
    {"showNativeInterstitialAd", AdKind::Interstitial, true},
    {"showMultipleNativeInterstitialAd", AdKind::Interstitial, true},
    {"showFullVideo", AdKind::Interstitial, true},
    {"showSplashAd", AdKind::Interstitial, true},
    {"showWaterFallRewardAd", AdKind::RewardVideo, true},
    {"showRewardVideo", AdKind::RewardVideo, true},
};

// Null tells call() that the method is no advert method.
const AdMethod* adMethod(const std::string& m) {
  for (const auto& a : kAdMethods)
    if (m == a.method) return &a;
  return nullptr;
}

// A missing argument, or one of another type, reads as 0, so an odd call is still handled.
int32_t intArg(const std::vector<Arg>& args, size_t i) {
  if (i < args.size())
    if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
  return 0;
}

std::string textArg(const std::vector<Arg>& args, size_t i) {
  if (i < args.size())
    if (auto* v = std::get_if<std::string>(&args[i])) return *v;
  return {};
}

// Families shown one at a time, over the game, closing by themselves.
bool fullScreen(AdKind k) { return k == AdKind::Interstitial || k == AdKind::RewardVideo; }

// The slot each initialisation call prepares.
std::optional<AdKind> initKind(const std::string& m) {
  if (m == "initWaterFallBannerAd") return AdKind::Banner;
  if (m == "initWaterFallPatchAd") return AdKind::Patch;
  if (m == "initWaterFallRewardAd") return AdKind::RewardVideo;
  if (m == "initWaterFallFloatIconAd") return AdKind::FloatIcon;
  if (m == "initWaterFallInterstitialAd") return AdKind::Interstitial;
  return std::nullopt;
}

// The host's player class and its activities, as the game holds them.
struct DesktopClass : HostObject {};
// The number goes into each recorded call, showing which activity the game passed.
struct DesktopActivity : HostObject {
  explicit DesktopActivity(int n) : number(n) {}
  int number;
};

}  // namespace

// These names are also the "type" in reports, and report() turns them back into a kind, so they
// must stay distinct.
const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::FloatIcon: return "floatIcon";
    case AdKind::Patch: return "patch";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::RewardVideo: return "rewardVideo";
  }
  return "";
}

std::string HostCall::line() const { return method + " " + argsToJson(args); }

// self_ wraps a pointer to this host; attach gives the engine's listener only a weak reference to
// it, which expires with the host.
DesktopHost::DesktopHost(DesktopHostConfig config)
    : config_(std::move(config)),
      rng_(config_.seed),
      class_(std::make_shared<DesktopClass>()),
      activity_(std::make_shared<DesktopActivity>(1)),
      self_(std::make_shared<DesktopHost*>(this)) {}

DesktopHost::~DesktopHost() {
  // Clears the channel only while it still points here, so another host installed since stays in
  // place.
  if (channel() == this) setChannel(nullptr);
}

HostRef DesktopHost::playerClass() { return class_; }

HostRef DesktopHost::currentActivity(const HostRef& cls) {
  // Only the class handed out by playerClass() has an activity, and only if the configuration
  // provides one.
  if (cls != class_ || !config_.activity) return nullptr;
  return activity_;
}

// The game may still hold the previous activity; calls made with that one keep its old number.
void DesktopHost::replaceActivity() { activity_ = std::make_shared<DesktopActivity>(++activityNumber_); }

void DesktopHost::finishActivity(const HostRef&) { state_.finished = true; }

// Reads active_, so a full-screen advert covers the game from the moment it is accepted until its
// closing report goes out.
bool DesktopHost::coversGame() const {
  if (state_.quitDialog) return true;
  for (AdKind k : {AdKind::Interstitial, AdKind::RewardVideo})
    if (auto it = active_.find(k); it != active_.end() && !it->second.empty()) return true;
  return false;
}

// Ignored unless the dialog is open, so a repeated answer does nothing. A yes only sets
// quitPending_, because the engine is at hand only in advance, which passes the request on.
void DesktopHost::answerQuit(bool yes) {
  if (!state_.quitDialog) return;
  state_.quitDialog = false;
  if (yes) {
    state_.finished = true;
    quitPending_ = true;
  }
}

const char* playerAnswerName(PlayerAnswer answer) {
  switch (answer) {
    case PlayerAnswer::Close: return "close";
    case PlayerAnswer::Skip: return "skip";
    case PlayerAnswer::WatchToEnd: return "watch";
    case PlayerAnswer::QuitYes: return "quit yes";
    case PlayerAnswer::QuitNo: return "quit no";
  }
  return "";
}

void DesktopHost::playerAnswer(PlayerAnswer answer, AdKind kind, int32_t param) {
  // By copy: a listener may add or remove listeners.
  auto listeners = answerListeners_;
  // Listeners hear the answer before it changes any state or queues a report.
  for (auto& [h, fn] : listeners) fn(answer, kind, param);
  const char* type = adKindName(kind);
  switch (answer) {
    case PlayerAnswer::QuitYes:
    case PlayerAnswer::QuitNo:
      answerQuit(answer == PlayerAnswer::QuitYes);
      break;
    case PlayerAnswer::WatchToEnd:
      // Completion is queued before the close. A skip sends the close alone, so a missing
      // onAdComplete tells the game that the video wasn't watched through.
      report("onAdComplete", param, type, "completed");
      report("onAdClose", param, type, "closed");
      break;
    case PlayerAnswer::Skip:
      report("onAdClose", param, type, "skipped");
      break;
    case PlayerAnswer::Close:
      report("onAdClose", param, type, "closed");
      break;
  }
}

int DesktopHost::addAnswerListener(std::function<void(PlayerAnswer, AdKind, int32_t)> fn) {
  answerListeners_.emplace(nextAnswerListener_, std::move(fn));
  // The handle returned is the key just used; counting on afterwards keeps handles from being
  // reused.
  return nextAnswerListener_++;
}

void DesktopHost::removeAnswerListener(int handle) { answerListeners_.erase(handle); }

std::vector<HostReport> DesktopHost::pending() const {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  return pending_;
}

void DesktopHost::push(HostReport r) {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  pending_.push_back(std::move(r));
}

bool DesktopHost::roll(double share) {
  // Drawn before the shortcuts, so each roll uses up one number even at a share of 0 or 1 and the
  // seeded sequence doesn't shift. A share of 0.25 succeeds for r below 1073741824.
  uint32_t r = rng_();
  if (share <= 0.0) return false;
  if (share >= 1.0) return true;
  return static_cast<double>(r) / 4294967296.0 < share;
}

// Records each call before handling it, so methods with no branch here appear in the log too. Only
// getChannel returns a value, and only when the signature asks for text; advert results come later
// as queued reports.
std::optional<std::string> DesktopHost::call(const HostRef& activity, const std::string& method, const Signature& sig,
                                             const std::vector<Arg>& args) {
  auto* act = dynamic_cast<DesktopActivity*>(activity.get());
  // Number 0 marks a call made with no activity, or with an object that isn't one of this host's.
  calls_.push_back(HostCall{method, args, sig, act ? act->number : 0});
  if (method == "getChannel") return sig.result == ResultType::Text ? std::optional(config_.channel) : std::nullopt;
  if (auto slot = initKind(method)) {
    // The third argument is stored as the slot's param. answerShow looks for the same pair when
    // needsInit is set, so a slot prepared under another param doesn't count.
    initialised_.emplace(*slot, intArg(args, 2));
    return std::nullopt;
  }
  if (method == "showToast") {
    state_.toasts.push_back(textArg(args, 0));
  } else if (method == "showPrivacyDialog") {
    state_.privacyDialogs.push_back(intArg(args, 0));
  } else if (method == "jump") {
    state_.jumps.push_back(intArg(args, 0));
  } else if (method == "tdEvent") {
    state_.events.emplace_back(textArg(args, 0), textArg(args, 1));
  } else if (method == "verified") {
    ++state_.verifications;
  } else if (method == "onQuitGame") {
    state_.quitAsked = true;
    if (config_.autoAds) {
      // The host asks the player first where one can answer; then it ends the game.
      state_.quitDialog = true;
      // The dialog was opened first because answerQuit ignores an answer without one.
      if (!config_.askBeforeQuit) answerQuit(true);
    }
  } else if (const AdMethod* a = adMethod(method)) {
    int32_t param = intArg(args, 0);
    if (a->show) {
      // Remembered even with autoAds off, so that report() can find the family of a param when its
      // type names none.
      lastRequested_[param] = a->kind;
      if (config_.autoAds) answerShow(a->kind, param);
    } else if (config_.autoAds) {
      answerClose(a->kind, param);
    }
  }
  return std::nullopt;
}

// Queues an answer whose family is known. A refusal marks a failure that must leave adverts as
// they are: apply() skips it, as the same param may be the one showing.
void DesktopHost::queue(const std::string& callback, AdKind kind, int32_t param, const std::string& msg,
                        double delay, bool refusal) {
  std::string rec = "{\"type\":" + jsonQuote(adKindName(kind)) + ",\"param\":" + jsonQuote(std::to_string(param)) +
                    ",\"msg\":" + jsonQuote(msg) + "}";
  push(HostReport{callback, std::move(rec), now() + delay, kind, param, refusal});
}

void DesktopHost::answerShow(AdKind kind, int32_t param) {
  auto& active = active_[kind];
  // One full-screen advert at a time, whatever its placement: the refusal
  // leaves the one showing as it is.
  if (fullScreen(kind) && (!active_[AdKind::Interstitial].empty() || !active_[AdKind::RewardVideo].empty())) {
    queue("onAdFailed", kind, param, "busy", 0.0, true);
    return;
  }
  if (active.count(param)) return;  // already up: nothing new to tell
  if (config_.needsInit && !initialised_.count({kind, param})) {
    queue("onAdFailed", kind, param, "not initialised", 0.0);
    return;
  }
  // The interval runs from the last accepted interstitial: with 30 s and one at 10, a request at
  // 39 is refused and one at 40 passes. The small addition keeps rounding from refusing a request
  // that is exactly on time.
  if (kind == AdKind::Interstitial && lastInterstitial_ && clock_ - *lastInterstitial_ + 1e-6 < config_.interstitialInterval) {
    queue("onAdFailed", kind, param, "frequency capped", 0.0, true);
    return;
  }
  // Rolled after the checks above, so a request they turn away uses no random number.
  if (roll(config_.failShare)) {
    queue("onAdFailed", kind, param, "no ad", 0.0);
    return;
  }
  // Set only past the failure roll, so a request that found no advert doesn't start the interval.
  if (kind == AdKind::Interstitial) lastInterstitial_ = clock_;
  // Marked before any report goes out, so a second request in the same frame already meets the
  // checks above.
  active.insert(param);
  queue("onAdReady", kind, param, "ready", 0.0);
  queue("onAdShow", kind, param, "shown", 0.0);
  // Only full-screen families get a closing report here; the others stay up until answerClose or a
  // report takes them down.
  if (kind == AdKind::Interstitial) {
    queue("onAdClose", kind, param, "closed", config_.interstitialSeconds);
  } else if (kind == AdKind::RewardVideo) {
    if (roll(config_.skipShare)) {
      queue("onAdClose", kind, param, "skipped", config_.rewardSeconds);
    } else {
      // Queued ahead of the close, and the stable sort in advance keeps them in that order when
      // both fall due together.
      queue("onAdComplete", kind, param, "completed", config_.rewardSeconds);
      queue("onAdClose", kind, param, "closed", config_.rewardSeconds);
    }
  }
}

void DesktopHost::answerClose(AdKind kind, int32_t param) {
  auto& active = active_[kind];
  if (!active.erase(param)) return;  // not up: nothing to close
  // A show still waiting to be told is withdrawn with it.
  {
    // The lock ends with this block because queue() below takes the same mutex, which one thread
    // can't lock twice. If show and close come in one frame, the game hears only onAdClose.
    std::lock_guard<std::mutex> lock(pendingMutex_);
    std::erase_if(pending_, [&](const HostReport& r) {
      return r.kind == kind && r.param == param && (r.callback == "onAdShow" || r.callback == "onAdReady");
    });
  }
  queue("onAdClose", kind, param, "closed", 0.0);
}

// The family comes from the type's name, or else from the last request with this param. If neither
// gives one, the report is still delivered but apply() changes nothing.
void DesktopHost::report(const std::string& callback, int32_t param, const std::string& type, const std::string& msg,
                         double delay) {
  std::optional<AdKind> kind;
  for (AdKind k : {AdKind::Banner, AdKind::FloatIcon, AdKind::Patch, AdKind::Interstitial, AdKind::RewardVideo})
    if (type == adKindName(k)) kind = k;
  if (!kind)
    if (auto it = lastRequested_.find(param); it != lastRequested_.end()) kind = it->second;
  std::string rec = "{\"type\":" + jsonQuote(type) + ",\"param\":" + jsonQuote(std::to_string(param)) +
                    ",\"msg\":" + jsonQuote(msg) + "}";
  push(HostReport{callback, std::move(rec), now() + delay, kind, param});
}

void DesktopHost::reportRaw(const std::string& callback, const std::string& record, double delay) {
  // The record goes out as given, and without a kind it leaves the advert state alone.
  push(HostReport{callback, record, now() + delay, std::nullopt, 0});
}

// Called as a report goes out, so state_.shown agrees with what the game has been told, not with
// what is still queued.
void DesktopHost::apply(const HostReport& r) {
  if (!r.kind || r.refusal) return;
  if (r.callback == "onAdShow") {
    state_.shown[*r.kind].insert(r.param);
  } else if (r.callback == "onAdClose" || r.callback == "onAdFailed") {
    state_.shown[*r.kind].erase(r.param);
    // Frees the place: until this runs, further full-screen requests are answered "busy".
    active_[*r.kind].erase(r.param);
  }
}

void DesktopHost::attach(Engine& e) {
  std::weak_ptr<DesktopHost*> self = self_;
  Engine* engine = &e;
  // Uses unscaled time, so adverts run on while the game stands still at time scale 0. Delivering
  // right after advance lets reports due now arrive in the same frame.
  e.addEndOfFrameListener([self, engine] {
    if (auto s = self.lock()) {
      (*s)->advance(*engine, engine->time().unscaledDeltaTime);
      deliverInbox(*engine);
    }
  });
}

void DesktopHost::deliverDue(Engine& e) {
  // A step of 0 leaves the clock alone and releases only what is already due.
  advance(e, 0.0);
  deliverInbox(e);
}

void DesktopHost::advance(Engine& e, double dt) {
  clock_ += dt;
  if (quitPending_) {
    // Cleared first, so one answer makes one quit request.
    quitPending_ = false;
    e.requestQuit();
  }
  // The slack lets a report due right now through despite rounding in the summed frame times.
  const double t = clock_ + 1e-9;
  std::vector<HostReport> due;
  {
    // The lock covers only the split. Reports pushed while the due ones are being handled go into
    // the new pending list and wait for a later advance.
    std::lock_guard<std::mutex> lock(pendingMutex_);
    std::vector<HostReport> later;
    for (auto& r : pending_) (r.due <= t ? due : later).push_back(std::move(r));
    pending_ = std::move(later);
  }
  // Same due time keeps the order the host queued them in.
  std::stable_sort(due.begin(), due.end(), [](const HostReport& a, const HostReport& b) { return a.due < b.due; });
  for (const auto& r : due) {
    // Applied before posting, so the state is already up to date when the game handles the
    // message.
    apply(r);
    sent_.push_back(r.callback + " " + r.record);
    inbox().post(HostMessage{config_.receiver, r.callback, r.record});
  }
}

std::vector<std::string> DesktopHost::callLines() const {
  std::vector<std::string> out;
  for (const auto& c : calls_) out.push_back(c.line());
  return out;
}

std::vector<std::string> DesktopHost::callMethods() const {
  std::vector<std::string> out;
  for (const auto& c : calls_) out.push_back(c.method);
  return out;
}

bool DesktopHost::shown(AdKind kind, int32_t param) const {
  // Uses find because indexing would add an entry, which a const query can't do.
  auto it = state_.shown.find(kind);
  return it != state_.shown.end() && it->second.count(param) > 0;
}

bool DesktopHost::anyShown(AdKind kind) const {
  auto it = state_.shown.find(kind);
  // A family's set stays in the map after its last advert closes, so it must be checked for being
  // empty too.
  return it != state_.shown.end() && !it->second.empty();
}

}  // namespace eng::host
