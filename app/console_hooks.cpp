#include "app/console_hooks.h"

#include <map>

#include "engine/core/engine.h"
#include "engine/host/open_link.h"
#include "hostbridge/run_setup.h"

namespace app::hooks {

namespace {
std::map<std::string, float> g_axes;  // until the input system lands
int g_linkObserver = 0;
}  // namespace

void beforeScenes(eng::Engine& e, const Options& o, std::function<void(const std::string&)> emit) {
  hostbridge::setUpDesktopRun(e, o.host);
  // Headless runs report links instead of starting a browser.
  eng::setSystemLinkOpenerEnabled(!o.headless);
  g_linkObserver = eng::addOpenLinkObserver([emit](const std::string& link) { emit("open " + link); });
}

void afterRun() {
  eng::removeOpenLinkObserver(g_linkObserver);
  g_linkObserver = 0;
  hostbridge::tearDownDesktopRun();
}

bool click(eng::GameObject*, std::string& why) {
  why = "(no button)";
  return false;
}
bool text(eng::GameObject*, std::string&) { return false; }
bool value(eng::GameObject*, double&) { return false; }
bool enabled(eng::GameObject* o, bool& out) {
  for (auto& c : o->components())
    if (auto* b = dynamic_cast<eng::Behaviour*>(c.get())) {
      out = b->enabled();
      return true;
    }
  return false;
}

float getAxis(eng::Engine&, const std::string& name) { return g_axes[name]; }
void setAxis(eng::Engine&, const std::string& name, float v) { g_axes[name] = v; }
void pressBack(eng::Engine&) {}

}  // namespace app::hooks
