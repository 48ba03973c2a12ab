/*
 * Keeps colours, alphas and fill amounts within 0..1 as they are set, works out the alpha to draw
 * with, and publishes the fields of images and texts.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng::ui {

void Graphic::setColor(const Color& c) { color_ = glm::clamp(c, Color(0.f), Color(1.f)); }
void Graphic::setAlpha(float a) { color_.w = std::clamp(a, 0.f, 1.f); }
// Computed on each call, so a group's fade shows without touching its children: alpha 0.8 under
// two groups at 0.5 gives 0.2.
float Graphic::effectiveAlpha() const { return color_.w * groupAlpha(gameObject()); }

void Graphic::publishColor(Publisher& p) {
  p.field("color", color_);
  p.field("alpha", color_.w);
  p.field("raycastTarget", raycastTarget);
}

void Image::setFillAmount(float f) { fill_ = std::clamp(f, 0.f, 1.f); }

void Image::publish(Publisher& p) {
  p.field("sprite", sprite);
  publishColor(p);
  p.field("type", std::string(type == ImageType::Simple ? "simple" : "filled"));
  p.field("fillAmount", fill_);
}

void Text::publish(Publisher& p) {
  p.field("text", text);
  publishColor(p);
  p.field("fontSize", fontSize);
  p.field("shrinkToFit", shrinkToFit);
  // Indexed by the TextAlign value, so the order must match the enum, and a new placement needs
  // its name here.
  static const char* names[] = {"top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom",
                                "bottom-right"};
  p.field("alignment", std::string(names[static_cast<int>(alignment)]));
  p.field("outlineWidth", outlineWidth);
}

}  // namespace eng::ui
