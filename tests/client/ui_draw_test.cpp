// Canvases drawn into a real window: where images and texts land, what draws
// over what, and the layout features the menus lean on.
#include <string>
#include <vector>

#include "client/renderer.h"
#include "client/text.h"
#include "client/ui_skin.h"
#include "engine/ui/ui.h"
#include "tests/client/client_fixture.h"

namespace {

using client_test::kHeight;
using client_test::kWidth;
using client_test::near;
using eng::GameObject;
using eng::Vec2;
namespace ui = eng::ui;

// Canvas units (1280 x 720, origin at the centre, y up) to window pixels (a quarter of that).
glm::ivec2 px(Vec2 canvas) {
  return glm::ivec2(static_cast<int>(kWidth / 2 + canvas.x * 0.25f), static_cast<int>(kHeight / 2 - canvas.y * 0.25f));
}

using CanvasDraw = client_test::WindowFixture;

TEST_F(CanvasDraw, ImagesAndTextLandWhereTheirLayoutPutsThem) {
  eng::Engine& e = f.e();
  // A canvas that sorts above the main one, though it comes first in the scene.
  ui::Canvas* top = ui::makeCanvas(e, "Top");
  top->sortOrder = 1;
  ui::makeImage(top->gameObject(), "Blue", {80.f, 80.f}, {}, ui::rgba255(0, 0, 255), {-600.f, 320.f});

  ui::Canvas* c = ui::makeCanvas(e, "Main");
  auto* red = ui::makeImage(c->gameObject(), "Red", {0.f, 0.f}, {}, ui::rgba255(255, 0, 0));
  ui::stretch(red->gameObject()->getComponent<ui::RectElement>())->setAnchors({0.f, 0.f}, {0.5f, 1.f});
  auto* dark = ui::makeImage(c->gameObject(), "Dark", {0.f, 0.f}, {}, ui::kBlack);
  ui::stretch(dark->gameObject()->getComponent<ui::RectElement>())->setAnchors({0.5f, 0.f}, {1.f, 1.f});
  auto* label = ui::makeText(dark->gameObject(), "Label", "HELLO", {400.f, 200.f}, 80);
  label->setColor(ui::kWhite);
  // Later in the hierarchy draws on top.
  ui::makeImage(c->gameObject(), "Green", {80.f, 80.f}, {}, ui::rgba255(0, 255, 0), {-320.f, -200.f});
  f.engine->awakePending();

  client::Pixels p = frame();
  ASSERT_EQ(p.width, kWidth);
  EXPECT_TRUE(near(p.at(80, 40), 255, 0, 0)) << "red on the left half";
  EXPECT_TRUE(near(p.at(2, 178), 255, 0, 0));
  EXPECT_TRUE(near(p.at(158, 90), 255, 0, 0));
  EXPECT_TRUE(near(p.at(165, 10), 0, 0, 0)) << "dark on the right half";
  EXPECT_TRUE(near(p.at(317, 178), 0, 0, 0));
  auto g = px({-320.f, -200.f});
  EXPECT_TRUE(near(p.at(g.x, g.y), 0, 255, 0)) << "a later sibling covers the red";
  auto b = px({-600.f, 320.f});
  EXPECT_TRUE(near(p.at(b.x, b.y), 0, 0, 255)) << "the higher sort order draws last";

  // The text: bright pixels round the right half's centre, and nowhere else.
  int inside = 0, outside = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      auto c4 = p.at(x, y);
      bool white = c4.x > 160 && c4.y > 160 && c4.z > 160;
      if (!white) continue;
      bool inBox = x >= 240 - 50 && x <= 240 + 50 && y >= 90 - 25 && y <= 90 + 25;
      (inBox ? inside : outside)++;
    }
  EXPECT_GT(inside, 60) << "the text is drawn";
  EXPECT_EQ(outside, 0) << "and only inside its rectangle";
}

// Yellow on yellow (a damage number over the stands' stripes) reads only by
// its outline: a dark ring round the glyphs, the yellow kept inside it.
TEST_F(CanvasDraw, AnOutlinedTextReadsOverItsOwnColour) {
  eng::Engine& e = f.e();
  ui::Canvas* c = ui::makeCanvas(e, "Main");
  const ui::Color yellow = ui::rgba255(255, 230, 60);
  ui::stretch(ui::makeImage(c->gameObject(), "Stands", {0.f, 0.f}, {}, yellow)->gameObject()->getComponent<ui::RectElement>());
  auto* plain = ui::makeText(c->gameObject(), "Plain", "-50", {400.f, 240.f}, 160, {-320.f, 0.f});
  auto* ringed = ui::makeText(c->gameObject(), "Ringed", "-50", {400.f, 240.f}, 160, {320.f, 0.f});
  for (auto* t : {plain, ringed}) t->setColor(yellow);
  ringed->outlineColour = {0.08f, 0.05f, 0.02f, 0.95f};
  ringed->outlineWidth = 8.f;
  f.engine->awakePending();
  client::Pixels p = frame();
  auto count = [&](int x0, int x1, auto pred) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = x0; x < x1; ++x) n += pred(p.at(x, y)) ? 1 : 0;
    return n;
  };
  auto dark = [](glm::ivec4 c4) { return c4.x + c4.y + c4.z < 200; };
  auto isYellow = [](glm::ivec4 c4) { return near(c4, 255, 230, 60, 12); };
  EXPECT_EQ(count(0, kWidth / 2, dark), 0) << "without a ring the number is lost on the yellow";
  const int ring = count(kWidth / 2, kWidth, dark);
  EXPECT_GT(ring, 150) << "a dark ring round the glyphs";
  // Inside the ring the glyphs stay yellow: along the ringed number's middle row,
  // a dark run is followed by yellow before the next dark run.
  const int row = kHeight / 2;
  int switches = 0;
  bool wasDark = false;
  for (int x = kWidth / 2; x < kWidth; ++x) {
    bool d = dark(p.at(x, row));
    if (d != wasDark) ++switches;
    wasDark = d;
  }
  EXPECT_GE(switches, 4) << "ring, glyph, ring";
  EXPECT_GT(count(kWidth / 2, kWidth, isYellow), 0);
}

TEST_F(CanvasDraw, FillsRotationPivotScaleAlphaAndActivity) {
  eng::Engine& e = f.e();
  ui::Canvas* c = ui::makeCanvas(e, "Main");
  auto* bg = ui::makeImage(c->gameObject(), "Background", {0.f, 0.f}, {}, ui::kBlack);
  ui::stretch(bg->gameObject()->getComponent<ui::RectElement>());
  GameObject* root = c->gameObject();
  const ui::Color green = ui::rgba255(0, 255, 0);
  auto img = [&](const char* name, Vec2 size, Vec2 pos) { return ui::makeImage(root, name, size, {}, green, pos); };

  auto* h = img("FillH", {200, 200}, {-480, 200});
  h->type = ui::ImageType::Filled;
  h->fillMethod = ui::FillMethod::Horizontal;
  h->setFillAmount(0.5f);
  auto* v = img("FillV", {200, 200}, {-160, 200});
  v->type = ui::ImageType::Filled;
  v->fillMethod = ui::FillMethod::Vertical;
  v->setFillAmount(0.25f);
  auto* r = img("Radial", {200, 200}, {160, 200});
  r->type = ui::ImageType::Filled;
  r->fillMethod = ui::FillMethod::Radial360;
  r->setFillAmount(0.25f);
  img("Turned", {200, 40}, {480, 200})->gameObject()->getComponent<ui::RectElement>()->setLocalRotation(90.f);
  img("Half", {200, 200}, {-480, -150})->setAlpha(0.5f);
  GameObject* faded = ui::makeElement(root, "Faded", {200, 200}, {-160, -150})->gameObject();
  faded->addComponent<ui::Group>()->setAlpha(0.f);
  ui::makeImage(faded, "Inside", {200, 200}, {}, green);
  img("Off", {200, 200}, {160, -150})->gameObject()->setActive(false);
  img("Scaled", {50, 50}, {480, -150})->gameObject()->setLocalScale({2.f, 2.f, 1.f});
  auto* corner = img("Corner", {100, 100}, {0, 0})->gameObject()->getComponent<ui::RectElement>();
  corner->setAnchors({1.f, 1.f}, {1.f, 1.f});
  corner->setPivot({1.f, 1.f});
  corner->setAnchoredPosition({0.f, 0.f});
  f.engine->awakePending();

  client::Pixels p = frame();
  struct Probe {
    const char* what;
    Vec2 at;
    glm::ivec3 colour;
  };
  const glm::ivec3 G(0, 255, 0), K(0, 0, 0);
  const Probe probes[] = {
      {"horizontal fill, filled left", {-530, 200}, G},
      {"horizontal fill, empty right", {-430, 200}, K},
      {"vertical fill, filled bottom", {-160, 120}, G},
      {"vertical fill, empty top", {-160, 250}, K},
      {"radial fill, first quarter clockwise from the top", {210, 250}, G},
      {"radial fill, not the upper left", {110, 250}, K},
      {"radial fill, not the lower right", {210, 150}, K},
      {"turned a quarter: tall", {480, 280}, G},
      {"turned a quarter: narrow", {560, 200}, K},
      {"half alpha over black", {-480, -150}, {0, 128, 0}},
      {"a group at alpha 0 hides its subtree", {-160, -150}, K},
      {"an inactive image is not drawn", {160, -150}, K},
      {"scale 2 doubles the element", {520, -150}, G},
      {"anchored to the top-right corner by its pivot", {620, 340}, G},
  };
  for (const auto& pr : probes) {
    auto q = px(pr.at);
    EXPECT_TRUE(near(p.at(q.x, q.y), pr.colour.x, pr.colour.y, pr.colour.z, 12))
        << pr.what << " at " << q.x << "," << q.y << ": " << p.at(q.x, q.y).x << " " << p.at(q.x, q.y).y << " "
        << p.at(q.x, q.y).z;
  }
}

// The host's Chinese toasts need the fallback face: Lato has none of these
// glyphs, and its empty boxes are far narrower than ideographs.
TEST_F(CanvasDraw, ChineseTextUsesTheFallbackFace) {
  client::TextRenderer& t = client->text();
  ASSERT_FALSE(t.fallbackFontPath().empty()) << client::kCjkFont;
  const int size = 20;
  const client::TextTexture* zh = t.get("暂无广告资源", size);
  ASSERT_NE(zh, nullptr);
  EXPECT_GE(zh->width, 5 * size) << "six full-width glyphs";
  // Latin text and a mixed line wrap at the width asked for.
  const client::TextTexture* mixed = t.get("score 分数 1200 points", size, 80, client::HAlign::Left);
  ASSERT_NE(mixed, nullptr);
  EXPECT_LE(mixed->width, 80 + size);
  EXPECT_GE(mixed->lines, 2);
}

// A briefing of megabytes once asked for a texture of gigabytes: the texture
// keeps within its limit, wrapped or not.
TEST_F(CanvasDraw, AHugeTextGivesATextureOfBoundedSize) {
  client::TextRenderer& t = client->text();
  std::string huge;
  while (huge.size() < (3u << 20)) huge += "Wreck them all before the clock runs out. ";
  for (int wrap : {0, 900}) {
    const client::TextTexture* tex = t.get(huge, 40, wrap);
    ASSERT_NE(tex, nullptr) << wrap;
    EXPECT_LE(tex->width, client::kMaxTextureSide) << wrap;
    EXPECT_LE(tex->height, client::kMaxTextureSide) << wrap;
    EXPECT_GT(tex->width, 800) << "what fits is still drawn";
  }
}

// The skin's see-through faces (pads, panels) blend their shadow, lip and face
// once where all of them lie, instead of shading those pixels once per layer;
// to the eye (and within two levels) they look as the layers drawn one by one.
TEST_F(CanvasDraw, LayersBlendedOnceLookAsTheLayersDrawnOneByOne) {
  client::Renderer& r = client->renderer();
  using client::Frame;
  using client::Layer;
  using eng::Vec4;
  auto box = [](float x, float y, float w, float h) {
    return Frame{{Vec2(x, y + h), Vec2(x, y), Vec2(x + w, y), Vec2(x + w, y + h)}};
  };
  // Coloured stripes behind, so that every layer's blend shows.
  auto draw = [&](const std::vector<Layer>& layers, bool once) {
    r.beginFrame(kWidth, kHeight, Vec4(0.f));
    r.begin2D();
    for (int i = 0; i < kWidth; i += 10)
      r.rect(float(i), 0.f, 10.f, float(kHeight), Vec4(0.2f + 0.06f * float(i % 70) / 10.f, 0.5f, 0.9f - 0.002f * i, 1.f));
    if (once) {
      client::drawLayers(r, layers);
    } else {
      for (const Layer& l : layers) client::roundedRect(r, l.f, l.radius, l.bottom, l.top);
    }
    r.end2D();
    r.endFrame();
    const double area = r.stats().uiPixels - double(kWidth * kHeight);
    client::Pixels p = client->readPixels();
    client->present();
    return std::make_pair(p, area);
  };
  const Frame pad = box(40.f, 30.f, 120.f, 110.f);
  const Frame turned{{Vec2(60, 150), Vec2(80, 40), Vec2(200, 60), Vec2(180, 170)}};
  const Vec4 shadowFoot(0.f, 0.f, 0.f, 0.f), shadowTop(0.f, 0.f, 0.f, 0.17f);
  struct Case {
    const char* what;
    std::vector<Layer> layers;
    bool cheaper;  // fewer pixels shaded than the layers one by one
  } cases[] = {
      {"a see-through pad: shadow, lip and face",
       {{pad.shifted({0.f, 8.f}), 22.f, shadowFoot, shadowTop},
        {pad.shifted({0.f, 6.f}), 22.f, Vec4(0.3f, 0.1f, 0.1f, 0.47f), Vec4(0.4f, 0.12f, 0.1f, 0.47f)},
        {pad, 22.f, Vec4(0.7f, 0.3f, 0.2f, 0.47f), Vec4(1.f, 0.5f, 0.3f, 0.47f)}},
       true},
      {"a see-through panel: shadow, rim and an inset face",
       {{box(20, 20, 260, 120).shifted({0.f, 8.f}), 24.f, Vec4(0, 0, 0, 0.07f), Vec4(0, 0, 0, 0.34f)},
        {box(20, 20, 260, 120), 24.f, Vec4(0.4f, 0.45f, 0.6f, 0.75f), Vec4(0.5f, 0.55f, 0.7f, 0.75f)},
        {box(23, 23, 254, 114), 21.f, Vec4(0.1f, 0.12f, 0.2f, 0.75f), Vec4(0.2f, 0.22f, 0.3f, 0.75f)}},
       true},
      {"an opaque panel",
       {{box(20, 20, 260, 120).shifted({0.f, 8.f}), 24.f, Vec4(0, 0, 0, 0.1f), Vec4(0, 0, 0, 0.45f)},
        {box(20, 20, 260, 120), 24.f, Vec4(0.4f, 0.45f, 0.6f, 1.f), Vec4(0.5f, 0.55f, 0.7f, 1.f)},
        {box(23, 23, 254, 114), 21.f, Vec4(0.1f, 0.12f, 0.2f, 1.f), Vec4(0.2f, 0.22f, 0.3f, 1.f)}},
       true},
      {"a pressed pad: shadow and face",
       {{pad.shifted({0.f, 2.f}), 22.f, shadowFoot, shadowTop}, {pad, 22.f, Vec4(0.5f, 0.5f, 0.5f, 0.5f), Vec4(0.6f, 0.6f, 0.6f, 0.5f)}},
       true},
      {"too small to have a middle: drawn as before",
       {{box(50, 50, 12, 10).shifted({0.f, 3.f}), 6.f, shadowFoot, shadowTop}, {box(50, 50, 12, 10), 6.f, Vec4(0.9f, 0.2f, 0.2f, 0.5f), Vec4(0.9f, 0.2f, 0.2f, 0.5f)}},
       false},
      {"turned: drawn as before",
       {{turned.shifted({0.f, 6.f}), 18.f, shadowFoot, shadowTop}, {turned, 18.f, Vec4(0.2f, 0.8f, 0.3f, 0.5f), Vec4(0.3f, 0.9f, 0.4f, 0.5f)}},
       false},
  };
  for (const Case& c : cases) {
    auto [before, beforeArea] = draw(c.layers, false);
    auto [after, afterArea] = draw(c.layers, true);
    int worst = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        glm::ivec4 d = glm::abs(before.at(x, y) - after.at(x, y));
        int m = std::max(d.x, std::max(d.y, d.z));
        worst = std::max(worst, m);
        differing += m > 0 ? 1 : 0;
      }
    EXPECT_LE(worst, 2) << c.what;
    if (c.cheaper) {
      EXPECT_LT(afterArea, beforeArea * 0.75) << c.what;
    } else {
      EXPECT_EQ(differing, 0) << c.what;
      EXPECT_DOUBLE_EQ(afterArea, beforeArea) << c.what;
    }
  }
}

// The UI's flat triangles join the draws of their kind past texts they do not
// touch: fewer draws, the same pixels, and a patch laid over a label still
// covers it.
TEST_F(CanvasDraw, PadsAndLabelsDrawnInFewerDrawsLookTheSame) {
  eng::Engine& e = f.e();
  ui::Canvas* c = ui::makeCanvas(e, "Main");
  for (int i = 0; i < 4; ++i) {
    auto* pad = ui::makeImage(c->gameObject(), "Pad", {260.f, 200.f}, {}, ui::rgba255(40 + 50 * i, 90, 200, 170),
                              {-480.f + 320.f * float(i), 0.f});
    ui::makeText(pad->gameObject(), "Label", "GO " + std::to_string(i), {240.f, 120.f}, 70)->setColor(ui::kWhite);
  }
  // Over the first label, after it in the hierarchy: must stay on top of it.
  ui::makeImage(c->gameObject(), "Patch", {90.f, 90.f}, {}, ui::rgba255(250, 200, 20, 200), {-480.f, 0.f});
  f.engine->awakePending();
  client->renderer().setReorder2D(false);
  frame();
  client::Pixels inOrder = frame();
  const int inOrderDraws = client->renderStats().drawCalls;
  client->renderer().setReorder2D(true);
  client::Pixels joined = frame();
  const int joinedDraws = client->renderStats().drawCalls;
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differing += inOrder.at(x, y) != joined.at(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
  // The four pads in one draw; each label and the patch still one of their own.
  EXPECT_EQ(inOrderDraws - joinedDraws, 3);
  auto centre = px({-480.f, 0.f});
  glm::ivec4 patch = joined.at(centre.x, centre.y);
  EXPECT_GT(patch.x, 200) << "the patch covers the label under it";
  EXPECT_GT(patch.y, 150);
}

}  // namespace
