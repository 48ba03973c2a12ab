#pragma once
// Draws every active Canvas tree over the world: canvases by sortOrder (the
// scene's order among equals), and within one, images and texts in hierarchy
// order, each laid out by its RectElement (anchors, pivot, size, position,
// rotation, scale) and scaled to the window the way Canvas maps it.
#include <array>

#include "engine/core/engine.h"

namespace eng::ui {
class Canvas;
class RectElement;
}  // namespace eng::ui

namespace client {

class Renderer;
class TextRenderer;

void drawCanvases(eng::Engine& e, Renderer& r, TextRenderer& text, eng::Vec2 screen);

// An element's corners in window pixels: lower-left, upper-left, upper-right, lower-right.
std::array<eng::Vec2, 4> screenCorners(const eng::ui::Canvas& canvas, const eng::ui::RectElement& rect,
                                       eng::Vec2 screen);

}  // namespace client
