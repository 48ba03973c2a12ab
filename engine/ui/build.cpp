/*
 * Builds UI objects from code, each call returning the component that callers go on to set up. A
 * canvas starts a tree of its own; the other makers hang a new object under a given parent, with
 * images and texts built on makeElement and buttons on makeImage.
 */
#include "engine/ui/build.h"

#include <stdexcept>

#include "engine/ui/focus.h"
#include "engine/ui/pointer.h"

namespace eng::ui {

namespace {
GameObject* child(GameObject* parent, std::string name) {
  // The parent also supplies the engine, so nothing can be made without one.
  if (!parent) throw MissingReference("MissingReference: a UI element needs a parent");
  return parent->engine().createObject(std::move(name), parent);
}
}  // namespace

Canvas* makeCanvas(Engine& e, std::string name, Vec2 resolution) {
  GameObject* o = e.createObject(std::move(name));
  o->addComponent<RectElement>();
  auto* c = o->addComponent<Canvas>();
  c->setReferenceResolution(resolution);
  // The results are dropped on purpose; the calls themselves are what counts here.
  PointerRouter::of(e);
  FocusNavigator::of(e);
  return c;
}

RectElement* makeElement(GameObject* parent, std::string name, Vec2 size, Vec2 position) {
  auto* r = child(parent, std::move(name))->addComponent<RectElement>();
  r->setSizeDelta(size);
  r->setAnchoredPosition(position);
  return r;
}

Image* makeImage(GameObject* parent, std::string name, Vec2 size, std::string sprite, Color color, Vec2 position) {
  auto* r = makeElement(parent, std::move(name), size, position);
  auto* img = r->gameObject()->addComponent<Image>();
  img->sprite = std::move(sprite);
  img->setColor(color);
  return img;
}

Text* makeText(GameObject* parent, std::string name, std::string text, Vec2 size, int fontSize, Vec2 position) {
  auto* r = makeElement(parent, std::move(name), size, position);
  auto* t = r->gameObject()->addComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  return t;
}

Button* makeButton(GameObject* parent, std::string name, Vec2 size, std::string label, std::string sprite,
                   Vec2 position) {
  Image* img = makeImage(parent, std::move(name), size, std::move(sprite), kWhite, position);
  GameObject* o = img->gameObject();
  auto* b = o->addComponent<Button>();
  // An empty label makes no child at all, so code that looks for a button's text must expect none.
  if (!label.empty()) {
    Text* t = makeText(o, "Text", std::move(label));
    t->setColor(kBlack);
    // The label covers the whole button, so it must not take the pointer in place of the button's
    // own image.
    t->raycastTarget = false;
    stretch(t->gameObject()->getComponent<RectElement>());
  }
  return b;
}

// Overwrites any size and position set earlier, so call it after those.
RectElement* stretch(RectElement* r) {
  r->setAnchors(Vec2(0.f), Vec2(1.f));
  r->setPivot(Vec2(0.5f));
  r->setSizeDelta(Vec2(0.f));
  r->setAnchoredPosition(Vec2(0.f));
  return r;
}

}  // namespace eng::ui
