#pragma once
// The handful of shapes both scenes are made of (stretched overlays, labels,
// buttons bound to a handler, empty markers, static boxes), so that each panel's
// builder reads like the panel it makes.
#include <string>

#include "engine/core/object.h"
#include "engine/core/publish.h"
#include "engine/ui/ui.h"

namespace eng {
class Engine;
}

namespace content {

class SceneBuilder {
 public:
  explicit SceneBuilder(eng::Engine& e) : e_(e) {}

  eng::Engine& engine() { return e_; }

  // Buttons made from now on call `OnBtnClickSound` on `o` before their own handler.
  void setClickSound(eng::GameObject* o) { clickSound_ = o; }
  // The sprite of the buttons made from now on (none: a plain white face).
  void setButtonSprite(std::string sprite) { buttonSprite_ = std::move(sprite); }

  // An image filling its parent.
  eng::GameObject* full(eng::GameObject* parent, const std::string& name, eng::ui::Color colour);
  // An empty element filling its parent, to hold and show a group of elements at once.
  eng::GameObject* group(eng::GameObject* parent, const std::string& name);
  // A label that lets taps through to what is under it.
  eng::ui::Text* label(eng::GameObject* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                       int size = 28, eng::Vec2 box = {360.f, 48.f});
  // A button calling `method` on `target` (with `arg`); no handler when `target` is null.
  eng::ui::Button* button(eng::GameObject* parent, const std::string& name, const std::string& label,
                          eng::Vec2 pos, eng::Vec2 size, eng::GameObject* target, const std::string& method,
                          eng::HandlerArg arg = {});
  // A panel's black overlay: made last, so it covers the panel; opaque until the panel's fade.
  eng::GameObject* blackScreen(eng::GameObject* panel) { return full(panel, "BlackScreen", eng::ui::kBlack); }

  // Keeps an element at its distance from the nearer edges of its parent, across
  // (x) and/or up the screen (y): a canvas that widens or grows to a phone's shape
  // takes the element with its edge. The parent must span the canvas (panels and
  // groups do); the element's position is read as laid out on the 1280 x 720 canvas.
  enum Pin { kAcross = 1, kUp = 2, kCorner = 3 };
  static eng::GameObject* pin(eng::GameObject* o, int axes);
  template <class C>
  static C* pin(C* c, int axes) {
    pin(c->gameObject(), axes);
    return c;
  }

  // An empty object at a world pose: start points, viewpoints, cameras.
  eng::GameObject* marker(const std::string& name, eng::GameObject* parent, const eng::Vec3& pos,
                          const eng::Quat& rot);
  // A static box collider centred at `centre` (local to `parent`), turned by `heading` degrees.
  eng::GameObject* box(const std::string& name, eng::GameObject* parent, const eng::Vec3& centre,
                       const eng::Vec3& size, float heading = 0.f);

 private:
  eng::Engine& e_;
  eng::GameObject* clickSound_ = nullptr;
  std::string buttonSprite_;
};

}  // namespace content
