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
#include <cstdint>
#include <map>
#include <memory>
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
  std::string receiver = "SDKManager";
};

struct HostCall {
  std::string method;
  std::vector<Arg> args;
  // "method [args as JSON]", the way the console prints a call.
  std::string line() const;
};

// The advert families the host shows.
enum class AdKind { Banner, FloatIcon, Patch, Interstitial, RewardVideo };
// "banner", "floatIcon", "patch", "interstitial", "rewardVideo": the record's type.
const char* adKindName(AdKind kind);

struct HostReport {
  std::string callback;  // onAdShow, onAdClose, ...
  std::string record;    // the JSON text
  double due = 0.0;      // host time (engine unscaled seconds)
  std::optional<AdKind> kind;  // what it tells about, when known
  int32_t param = 0;
};

class DesktopHost : public HostChannel {
 public:
  explicit DesktopHost(DesktopHostConfig config = {});
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  bool hasActivity() const override { return config_.activity; }
  bool isAndroidHost() const override { return config_.android; }
  std::optional<std::string> call(const std::string& method, const std::vector<Arg>& args) override;

  // Delivers due reports at the end of every frame of this engine. The engine
  // may outlive the host (the listener then does nothing) or die first.
  void attach(Engine& e);
  // Sends every report that was due before this call began; reports queued
  // while they run wait for the next delivery.
  void deliverDue(Engine& e);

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
  const std::vector<HostReport>& pending() const { return pending_; }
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
  };
  const State& state() const { return state_; }
  bool shown(AdKind kind, int32_t param) const;
  bool anyShown(AdKind kind) const;

 private:
  double now() const;
  bool roll(double share);
  void answerShow(AdKind kind, int32_t param);
  void answerClose(AdKind kind, int32_t param);
  void queue(const std::string& callback, AdKind kind, int32_t param, const std::string& msg, double delay);
  void apply(const HostReport& r);

  DesktopHostConfig config_;
  std::mt19937 rng_;
  std::vector<HostCall> calls_;
  std::vector<HostReport> pending_;
  std::vector<std::string> sent_;
  State state_;
  std::map<AdKind, std::set<int32_t>> active_;  // the host's own view, ahead of the reports
  std::map<int32_t, AdKind> lastRequested_;     // kind of the last show call per placement
  bool quitPending_ = false;
  std::shared_ptr<DesktopHost*> self_;  // the listeners' way back; expires with the host
};

}  // namespace eng::host
