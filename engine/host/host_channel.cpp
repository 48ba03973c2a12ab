/*
 * Routes the game's calls to the one installed channel. A call is looked up by name in a fixed
 * signature table and refused if its arguments do not match. Then the observers hear it, and last
 * the channel gets it with the table's signature, or one made from the arguments for an unlisted
 * name. The channel pointer, the observer map and the handle counter are process-wide state, used
 * here without a lock.
 */
#include "engine/host/host_channel.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/publish.h"

namespace eng::host {

namespace {
HostChannel* g_channel = nullptr;
// Built on first use, so an observer can be added during static initialisation in another source
// file.
std::map<int, CallObserver>& observers() {
  static std::map<int, CallObserver> m;
  return m;
}
int g_nextObserver = 1;

const Signature kNone{{}, ResultType::None};
const Signature kInt{{ArgType::Int}, ResultType::None};
const Signature kText{{ArgType::Text}, ResultType::None};
const Signature kSlot{{ArgType::Text, ArgType::Text, ArgType::Int, ArgType::Int}, ResultType::None};
}  // namespace

bool Signature::fits(const std::vector<Arg>& given) const {
  // Equal sizes keep args[i] in range below.
  if (given.size() != args.size()) return false;
  // An Arg holds either a text or an int, so comparing "is it a text" on both sides settles the
  // type: an int given where Text is expected compares false with true and fails.
  for (size_t i = 0; i < given.size(); ++i)
    if (std::holds_alternative<std::string>(given[i]) != (args[i] == ArgType::Text)) return false;
  return true;
}

Signature Signature::of(const std::vector<Arg>& given) {
  Signature s;
  for (const auto& a : given) s.args.push_back(std::holds_alternative<std::string>(a) ? ArgType::Text : ArgType::Int);
  return s;
}

std::string describe(const Signature& sig) {
  std::string out = "(";
  for (size_t i = 0; i < sig.args.size(); ++i) out += std::string(i ? ", " : "") + (sig.args[i] == ArgType::Text ? "text" : "int");
  return out + ") -> " + (sig.result == ResultType::Text ? "text" : "nothing");
}

const std::vector<HostMethod>& hostMethods() {
  static const std::vector<HostMethod> table = {
      {"getChannel", {{}, ResultType::Text}},
      {"initWaterFallBannerAd", kSlot},
      {"initWaterFallPatchAd", kSlot},
      {"initWaterFallRewardAd", kSlot},
      {"initWaterFallFloatIconAd", kSlot},
      {"initWaterFallInterstitialAd", kSlot},
      {"onQuitGame", kNone},
      {"showToast", kText},
      {"showPrivacyDialog", kInt},
      {"verified", kNone},
      {"jump", kInt},
      {"tdEvent", {{ArgType::Text, ArgType::Text}, ResultType::None}},
      // Adverts: the placement id, except the splash advert, which takes nothing.
      {"showBanner", kInt},
      {"closeBanner", kInt},
      {"showNativeBanner", kInt},
      {"closeNativeBanner", kInt},
      {"showInterstitialAd", kInt},
      {"showRewardVideo", kInt},
      {"showFullVideo", kInt},
      {"showNativeInterstitialAd", kInt},
      {"showSplashAd", kNone},
      {"showMultipleNativeInterstitialAd", kInt},
      {"showNativePatch", kInt},
      {"closeNativePatch", kInt},
      {"showWaterFallBannerAd", kInt},
      {"closeWaterFallBannerAd", kInt},
      {"showWaterFallInterstitialAd", kInt},
      {"showWaterFallRewardAd", kInt},
      {"showWaterFallPatchAd", kInt},
      {"closeWaterFallPatchAd", kInt},
      {"showWaterFallFloatIconAd", kInt},
      {"closeWaterFallFloatIconAd", kInt},
  };
  return table;
}

// The pointer leads into the static table, so it stays valid until the program exits.
const Signature* knownSignature(std::string_view method) {
  for (const auto& m : hostMethods())
    if (method == m.name) return &m.signature;
  return nullptr;
}

std::string argsToJson(const std::vector<Arg>& args) {
  std::string out = "[";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ",";
    if (auto* s = std::get_if<std::string>(&args[i]))
      out += jsonQuote(*s);
    else
      out += std::to_string(std::get<int32_t>(args[i]));
  }
  return out + "]";
}

HostChannel* channel() { return g_channel; }
void setChannel(HostChannel* c) { g_channel = c; }

HostRef findActivity() {
  if (!g_channel) return nullptr;
  HostRef cls = g_channel->playerClass();
  return cls ? g_channel->currentActivity(cls) : nullptr;
}

bool hostActivityExists() { return findActivity() != nullptr; }
bool runningOnAndroid() { return g_channel && g_channel->isAndroidHost(); }

std::optional<std::string> callHost(const HostRef& activity, const std::string& method, const std::vector<Arg>& args) {
  const Signature* known = knownSignature(method);
  // Checked before the observers run, so a refused call is not observed either. For example,
  // showBanner with the text "3" stops here, because its signature wants one int.
  if (known && !known->fits(args)) {
    log::error("host method " + method + " takes " + describe(*known) + ", not " + argsToJson(args) + ": not sent");
    return std::nullopt;
  }
  // Iterates over a copy, so an observer may add or remove observers while it runs; one removed
  // meanwhile still hears this call.
  auto obs = observers();
  for (auto& [h, fn] : obs) fn(method, args);
  // The observers have been told by now, so a call is observed even when no host is there to take
  // it.
  if (!g_channel || !activity) return std::nullopt;
  return g_channel->call(activity, method, known ? *known : Signature::of(args), args);
}

std::optional<std::string> callHost(const std::string& method, const std::vector<Arg>& args) {
  return callHost(findActivity(), method, args);
}

int addCallObserver(CallObserver o) {
  // Handles count up from 1 and are not reused, so removing twice with one handle cannot hit a
  // later observer.
  int h = g_nextObserver++;
  observers()[h] = std::move(o);
  return h;
}
void removeCallObserver(int h) { observers().erase(h); }

}  // namespace eng::host
