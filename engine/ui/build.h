#pragma once
// Builders for content code: each makes one object under `parent` with the
// components it needs and returns the main one (its object is ->gameObject()).
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace eng::ui {

// A top-level object with Canvas + RectElement sized to the resolution, centred on the origin.
Canvas* makeCanvas(Engine& e, std::string name = "Canvas", Vec2 resolution = {1280.f, 720.f});
// An empty element; centre anchors and pivot.
RectElement* makeElement(GameObject* parent, std::string name, Vec2 size = {100.f, 100.f}, Vec2 position = {0.f, 0.f});
Image* makeImage(GameObject* parent, std::string name, Vec2 size, std::string sprite = {}, Color color = kWhite,
                 Vec2 position = {0.f, 0.f});
Text* makeText(GameObject* parent, std::string name, std::string text, Vec2 size = {200.f, 40.f}, int fontSize = 24,
               Vec2 position = {0.f, 0.f});
// An Image + Button; with a label, a child "Text" spread over the button.
Button* makeButton(GameObject* parent, std::string name, Vec2 size, std::string label = {}, std::string sprite = {},
                   Vec2 position = {0.f, 0.f});
// Spreads an element over its parent (anchors 0..1, no size delta, centred).
RectElement* stretch(RectElement* r);

}  // namespace eng::ui
