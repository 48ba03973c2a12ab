#include "engine/host/web_channel.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/inbox.h"

namespace {

// A text the page hands back, copied out of the module's heap and freed there.
std::optional<std::string> taken(char* p) {
  if (!p) return std::nullopt;
  std::string s(p);
  std::free(p);
  return s;
}

// clang-format off
EM_JS(char*, ma_page_host_call, (const char* method, const char* args), {
  var host = window.monsterArenaHost;
  if (!host) return 0;
  var r = host.call(UTF8ToString(method), JSON.parse(UTF8ToString(args)));
  if (r === null || r === undefined) return 0;
  r = String(r);
  var n = lengthBytesUTF8(r) + 1;
  var p = _malloc(n);
  stringToUTF8(r, p, n);
  return p;
});
EM_JS(char*, ma_page_host_advance, (double dt), {
  var host = window.monsterArenaHost;
  if (!host) return 0;
  var r = JSON.stringify(host.advance(dt));
  var n = lengthBytesUTF8(r) + 1;
  var p = _malloc(n);
  stringToUTF8(r, p, n);
  return p;
});
EM_JS(int, ma_page_host_covers, (), {
  var host = window.monsterArenaHost;
  return host && host.coversGame() ? 1 : 0;
});
EM_JS(void, ma_page_host_finish, (), {
  if (window.monsterArenaHost) window.monsterArenaHost.finish();
});
// clang-format on

}  // namespace

namespace eng::host {

namespace {

struct PageObject : HostObject {};

class WebChannel : public HostChannel {
 public:
  WebChannel() : class_(std::make_shared<PageObject>()), activity_(std::make_shared<PageObject>()) {}
  // The page stands where the phone's host app stands: toasts, the identity check.
  bool isAndroidHost() const override { return true; }
  HostRef playerClass() override { return class_; }
  HostRef currentActivity(const HostRef& cls) override { return cls == class_ ? activity_ : nullptr; }
  std::optional<std::string> call(const HostRef&, const std::string& method, const Signature& sig,
                                  const std::vector<Arg>& args) override {
    auto r = taken(ma_page_host_call(method.c_str(), argsToJson(args).c_str()));
    return sig.result == ResultType::Text ? r : std::nullopt;
  }
  void finishActivity(const HostRef&) override { ma_page_host_finish(); }
  void advance(Engine& e, double dt) override {
    auto text = taken(ma_page_host_advance(dt));
    if (!text) return;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return;
    for (const auto& r : j.value("reports", nlohmann::json::array()))
      if (r.is_array() && r.size() == 2 && r[0].is_string() && r[1].is_string())
        inbox().post(HostMessage{"SDKManager", r[0].get<std::string>(), r[1].get<std::string>()});
    if (j.value("quit", false)) e.requestQuit();
  }
  bool coversGame() const override { return ma_page_host_covers() != 0; }

 private:
  HostRef class_;
  HostRef activity_;
};

}  // namespace

bool webChannelBuilt() { return true; }

std::unique_ptr<HostChannel> makeWebChannel(Engine& e) {
  auto made = std::make_unique<WebChannel>();
  // As the desktop simulator: the host's clock moves with the frames' unscaled
  // time, and its reports are delivered at the end of the frame. The channel
  // is uninstalled before the engine goes (hostbridge/run_setup.h).
  Engine* engine = &e;
  e.addEndOfFrameListener([engine] {
    if (auto* c = dynamic_cast<WebChannel*>(channel())) c->advance(*engine, engine->time().unscaledDeltaTime);
    deliverInbox(*engine);
  });
  return made;
}

}  // namespace eng::host

#else

namespace eng::host {
bool webChannelBuilt() { return false; }
std::unique_ptr<HostChannel> makeWebChannel(Engine&) { return nullptr; }
}  // namespace eng::host

#endif
