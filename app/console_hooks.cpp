/*
 * Connects the console's commands to the engine's controls, input and link opening, and sets up
 * what a run needs around them. beforeScenes installs the host, the bot switch and a link
 * observer, and afterRun takes them down using the observer id they share, so the two belong
 * together as a pair. The component queries return false when the object has no fitting component
 * and then leave their out value untouched.
 */
#include "app/console_hooks.h"

#include "engine/core/engine.h"
#include "engine/host/open_link.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "gameplay/Autoplay.h"
#include "hostbridge/run_setup.h"

namespace app::hooks {

namespace {
int g_linkObserver = 0;
}  // namespace

void beforeScenes(eng::Engine& e, const Options& o, std::function<void(const std::string&)> emit) {
  hostbridge::setUpDesktopRun(e, o.host);
  gameplay::setAutoplay(o.autoplay);
  // Headless runs report links instead of starting a browser.
  eng::setSystemLinkOpenerEnabled(!o.headless);
  // The observer keeps its own copy of emit, so whatever emit refers to must outlive the matching
  // afterRun.
  g_linkObserver = eng::addOpenLinkObserver([emit](const std::string& link) { emit("open " + link); });
}

void afterRun() {
  eng::removeOpenLinkObserver(g_linkObserver);
  g_linkObserver = 0;
  gameplay::setAutoplay(false);
  hostbridge::tearDownDesktopRun();
}

bool click(eng::GameObject* o, std::string& why) {
  auto* b = o->getComponent<eng::ui::Button>();
  if (!b) {
    why = "no button";
    return false;
  }
  auto r = b->click();
  if (!r) why = r.reason;
  return r.ran;
}

bool text(eng::GameObject* o, std::string& out) {
  auto* t = o->getComponent<eng::ui::Text>();
  if (!t) return false;
  out = t->text;
  return true;
}

// A slider is looked for first, so an object with both components answers with the slider's value,
// not the image's fill.
bool value(eng::GameObject* o, double& out) {
  if (auto* s = o->getComponent<eng::ui::Slider>()) {
    out = s->value();
    return true;
  }
  if (auto* i = o->getComponent<eng::ui::Image>()) {
    out = i->fillAmount();
    return true;
  }
  return false;
}

bool enabled(eng::GameObject* o, bool& out) {
  if (auto* s = o->getComponent<eng::ui::Selectable>()) {
    out = s->interactable;
    return true;
  }
  // Without a Selectable, the first Behaviour in component order decides; later ones are not
  // consulted.
  for (auto& c : o->components())
    if (auto* b = dynamic_cast<eng::Behaviour*>(c.get())) {
      out = b->enabled();
      return true;
    }
  return false;
}

float getAxis(eng::Engine& e, const std::string& name) { return eng::Input::of(e).axis(name); }
void setAxis(eng::Engine& e, const std::string& name, float v) { eng::Input::of(e).setAxis(name, v); }
void pressBack(eng::Engine& e) { eng::Input::of(e).pressBack(); }

}  // namespace app::hooks
