#pragma once
// What the renderer draws: images and texts, each with an RGBA colour whose
// channels run 0..1 (alpha 0 clear, 1 opaque). Every channel is clamped to
// 0..1 when set, so a colour or alpha given as 255 is simply opaque.
#include <string>

#include "engine/core/object.h"

namespace eng::ui {

using Color = Vec4;
inline constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
inline constexpr Color kBlack{0.f, 0.f, 0.f, 1.f};
inline constexpr Color kClear{0.f, 0.f, 0.f, 0.f};
// From 0..255 channels.
inline Color rgba255(int r, int g, int b, int a = 255) { return Color(r, g, b, a) / 255.f; }

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  void setColor(const Color& c);
  float alpha() const { return color_.w; }
  void setAlpha(float a);
  // Alpha as drawn: own alpha times the groups above.
  float effectiveAlpha() const;
  bool raycastTarget = true;  // takes part in pointer hit tests

 protected:
  void publishColor(Publisher& p);

 private:
  Color color_ = kWhite;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;  // sprite name; empty draws a plain rectangle in the colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount() const { return fill_; }
  void setFillAmount(float f);  // clamped to 0..1

  void publish(Publisher& p) override;

 private:
  float fill_ = 1.f;
};

// Nine placements inside the element's rectangle.
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Graphic {
 public:
  // A ring round every glyph, `outlineWidth` canvas units wide (0: none), in
  // `outlineColour` (its alpha times the text's), so a label reads over any
  // background: sky, stands or floor.
  Vec4 outlineColour{0.f, 0.f, 0.f, 1.f};
  float outlineWidth = 0.f;
  std::string text;
  int fontSize = 24;  // canvas units
  TextAlign alignment = TextAlign::Center;
  std::string font;  // empty: the client's default face
  // One line that would run past the box's width is drawn smaller to fit it
  // (a coin balance of any length stays whole in its counter).
  bool shrinkToFit = false;

  void publish(Publisher& p) override;
};

}  // namespace eng::ui
