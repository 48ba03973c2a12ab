#pragma once
// A desktop stand-in for the Android host application, behind the host channel.
//
// It reports a configurable channel to "getChannel", records every call, and —
// when told to answer adverts by itself — answers advert requests the way the
// host does: reports sent by name to the scene object "SDKManager" with one text
// argument, a JSON record {"type":..,"param":..,"msg":..}, delivered between
// frames in the host's own (unscaled) time. Seeded, so every run is the same.
//
// What is "shown" follows the reports the host sent: shown from its onAdShow
// until its onAdClose (or failure). Tests and the client read it through state().
// While it has a full-screen advert up by itself (or its quit dialog), it covers
// the game: the platform loop steps no frame then (inbox.h, stepFrame).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/host/host_channel.h"

namespace eng {
class Engine;
}

namespace eng::host {

struct DesktopHostConfig {
  std::string channel = "desktop";  // what "getChannel" answers
  bool activity = true;             // a host activity exists to receive calls
  bool android = true;              // stands in for the Android host (toasts, identity check)
  bool autoAds = false;             // answer advert requests by itself
  uint32_t seed = 1;
  double failShare = 0.0;           // share of advert requests answered with onAdFailed
  double skipShare = 0.0;           // share of rewarded videos closed before their end
  double interstitialSeconds = 3.0; // an interstitial closes itself after this
  double rewardSeconds = 5.0;       // a rewarded video runs this long
  // Advert mediation shows an interstitial at most once per this many host
  // seconds (from the last one shown); asked sooner, it answers onAdFailed
  // "frequency capped" at once. 0 shows every one. Rewarded videos are never capped.
  double interstitialInterval = 60.0;
  std::string receiver = "SDKManager";
  // Refuse adverts for slots the game never initialised, as the host of a
  // channel whose slots need initialising does.
  bool needsInit = false;
  // "onQuitGame" opens the host's "Quit?" dialog (answerQuit) instead of ending
  // the game at once; the window sets it, where the player can answer.
  bool askBeforeQuit = false;
};

struct HostCall {
  std::string method;
  std::vector<Arg> args;
  Signature signature;
  int activity = 0;  // which activity got it: 1, then one more per replaceActivity
  // "method [args as JSON]", the way the console prints a call.
  std::string line() const;
};

// The advert families the host shows.
enum class AdKind { Banner, FloatIcon, Patch, Interstitial, RewardVideo };
// "banner", "floatIcon", "patch", "interstitial", "rewardVideo": the record's type.
const char* adKindName(AdKind kind);

// What the player does on the host's own screens: closes an advert (its close
// control; a rewarded video skipped, or watched to its end) or answers the
// "Quit?" dialog.
enum class PlayerAnswer { Close, Skip, WatchToEnd, QuitYes, QuitNo };
// "close", "skip", "watch", "quit yes", "quit no": the console's `host` words.
const char* playerAnswerName(PlayerAnswer answer);

struct HostReport {
  std::string callback;  // onAdShow, onAdClose, ...
  std::string record;    // the JSON text
  double due = 0.0;      // host time (now())
  std::optional<AdKind> kind;  // what it tells about, when known
  int32_t param = 0;
  bool refusal = false;  // a "busy" refusal: what is showing stays
};

class DesktopHost : public HostChannel {
 public:
  explicit DesktopHost(DesktopHostConfig config = {});
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  bool isAndroidHost() const override { return config_.android; }
  HostRef playerClass() override;
  HostRef currentActivity(const HostRef& playerClass) override;
  std::optional<std::string> call(const HostRef& activity, const std::string& method, const Signature& sig,
                                  const std::vector<Arg>& args) override;
  void finishActivity(const HostRef& activity) override;
  // The host's clock moves on; the reports that fell due go to the inbox.
  void advance(Engine& e, double dt) override;
  bool coversGame() const override;

  // At the end of every frame of this engine: the clock moves on by the frame's
  // unscaled time, and the inbox is delivered. The engine may outlive the host
  // (the listener then does nothing) or die first.
  void attach(Engine& e);
  // Sends every report that was due before this call began; reports queued
  // while they run wait for the next delivery.
  void deliverDue(Engine& e);
  // The host's own time in seconds: the frames' unscaled time, and the loop's
  // time while the host covers the game.
  double now() const { return clock_; }

  // The host makes a new activity object (as Android does when it recreates
  // the activity); the old one still takes calls made on it.
  void replaceActivity();
  int activityNumber() const { return activityNumber_; }

  // The player's answer to the "Quit?" dialog: yes ends the game at the next
  // turn of the host.
  void answerQuit(bool yes);

  // The player's answer on the host's screen (the desktop's overlay, the
  // console's `host` command): the reports the host sends for it, or the quit
  // dialog's answer. `kind` and `param` name the advert (unused for the quit
  // answers). The answer listeners hear it first: a recording writes it down.
  void playerAnswer(PlayerAnswer answer, AdKind kind = AdKind::Banner, int32_t param = 0);
  int addAnswerListener(std::function<void(PlayerAnswer, AdKind, int32_t)> fn);
  void removeAnswerListener(int handle);

  // Queues a report as the host would send it, after `delay` host seconds.
  void report(const std::string& callback, int32_t param, const std::string& type = "", const std::string& msg = "",
              double delay = 0.0);
  void reportRaw(const std::string& callback, const std::string& record, double delay = 0.0);

  const DesktopHostConfig& config() const { return config_; }
  DesktopHostConfig& config() { return config_; }

  const std::vector<HostCall>& calls() const { return calls_; }
  std::vector<std::string> callLines() const;
  std::vector<std::string> callMethods() const;
  void clearCalls() { calls_.clear(); }
  // Reports not yet due, in the order queued. Any thread may queue.
  std::vector<HostReport> pending() const;
  // Every report sent so far, "callback record", in order.
  const std::vector<std::string>& sent() const { return sent_; }

  struct State {
    std::map<AdKind, std::set<int32_t>> shown;  // placement ids on screen, by family
    std::vector<std::string> toasts;
    std::vector<int32_t> privacyDialogs;
    std::vector<int32_t> jumps;
    std::vector<std::pair<std::string, std::string>> events;  // tdEvent (id, desc)
    int verifications = 0;
    bool quitAsked = false;
    bool quitDialog = false;  // the host's "Quit?" dialog is open
    bool finished = false;    // the host was asked to finish its activity
  };
  const State& state() const { return state_; }
  bool shown(AdKind kind, int32_t param) const;
  bool anyShown(AdKind kind) const;

 private:
  bool roll(double share);
  void answerShow(AdKind kind, int32_t param);
  void answerClose(AdKind kind, int32_t param);
  void queue(const std::string& callback, AdKind kind, int32_t param, const std::string& msg, double delay,
             bool refusal = false);
  void push(HostReport r);
  void apply(const HostReport& r);

  DesktopHostConfig config_;
  std::mt19937 rng_;
  std::vector<HostCall> calls_;
  mutable std::mutex pendingMutex_;
  std::vector<HostReport> pending_;
  std::vector<std::string> sent_;
  State state_;
  std::map<AdKind, std::set<int32_t>> active_;  // the host's own view, ahead of the reports
  std::map<int32_t, AdKind> lastRequested_;     // kind of the last show call per placement
  std::set<std::pair<AdKind, int32_t>> initialised_;  // slots the game initialised
  bool quitPending_ = false;
  std::map<int, std::function<void(PlayerAnswer, AdKind, int32_t)>> answerListeners_;
  int nextAnswerListener_ = 1;
  std::optional<double> lastInterstitial_;  // host time the last interstitial showed
  double clock_ = 0.0;
  int activityNumber_ = 1;
  HostRef class_;
  HostRef activity_;
  std::shared_ptr<DesktopHost*> self_;  // the listeners' way back; expires with the host
};

}  // namespace eng::host
