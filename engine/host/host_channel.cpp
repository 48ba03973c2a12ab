#include "engine/host/host_channel.h"

#include <map>

#include "engine/core/publish.h"

namespace eng::host {

namespace {
HostChannel* g_channel = nullptr;
std::map<int, CallObserver>& observers() {
  static std::map<int, CallObserver> m;
  return m;
}
int g_nextObserver = 1;
}  // namespace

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

bool hostActivityExists() { return g_channel && g_channel->hasActivity(); }
HostChannel* hostActivity() { return hostActivityExists() ? g_channel : nullptr; }
bool runningOnAndroid() { return g_channel && g_channel->isAndroidHost(); }

std::optional<std::string> callHost(const std::string& method, const std::vector<Arg>& args) {
  auto obs = observers();
  for (auto& [h, fn] : obs) fn(method, args);
  if (!g_channel) return std::nullopt;
  return g_channel->call(method, args);
}

int addCallObserver(CallObserver o) {
  int h = g_nextObserver++;
  observers()[h] = std::move(o);
  return h;
}
void removeCallObserver(int h) { observers().erase(h); }

}  // namespace eng::host
