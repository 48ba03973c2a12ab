#include "client/world_view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "client/particles_view.h"
#include "client/renderer.h"
#include "engine/camera/camera.h"
#include "engine/core/pose.h"
#include "engine/render/draw_list.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace client {

using eng::Vec3;
using eng::Vec4;
namespace render = eng::render;

namespace {

const Vec4 kBarBack{0.08f, 0.08f, 0.08f, 0.8f};
const Vec4 kBarLow{0.9f, 0.15f, 0.1f, 1.f};
const Vec4 kBarHigh{0.2f, 0.85f, 0.25f, 1.f};

glm::mat4 poseMatrix(const Vec3& p, const eng::Quat& q) { return glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(q); }

// A flat rectangle of the element (u0..u1 across its width), a hair thick so
// that both faces show; `lift` thickens it to sit over what shares its plane.
glm::mat4 rectModel(const eng::ui::RectElement& rect, float u0, float u1, float lift) {
  const eng::GameObject& o = rect.object();
  eng::ui::Rect rr = rect.rect();
  Vec3 centre(rr.min.x + rr.size.x * (u0 + u1) * 0.5f, rr.min.y + rr.size.y * 0.5f, 0.f);
  Vec3 size(std::max(1e-4f, rr.size.x * (u1 - u0)), rr.size.y, 0.02f + lift);
  return eng::blendedMatrix(o) * glm::translate(glm::mat4(1.f), centre) * glm::scale(glm::mat4(1.f), size);
}

// UI elements that hang in the world rather than under a canvas (health bars
// over the trucks): images as flat rectangles, and a slider with no image of
// its own as a bar that empties from the right.
void drawWorldUi(const render::DrawList& list, Renderer& r, const View& v) {
  std::vector<TintedBox> boxes;
  for (auto* rect : list.worldRects) {
    const eng::GameObject* o = rect->gameObject();
    if (eng::ui::canvasOf(o)) continue;
    if (auto* img = o->getComponent<eng::ui::Image>()) {
      Vec4 c(Vec3(img->color()), img->effectiveAlpha());
      if (c.w <= 0.f) continue;
      float fill = img->type == eng::ui::ImageType::Filled ? img->fillAmount() : 1.f;
      if (fill > 0.f) boxes.push_back({rectModel(*rect, 0.f, fill, 0.f), c});
    } else if (auto* s = o->getComponent<eng::ui::Slider>()) {
      float t = s->normalizedValue();
      boxes.push_back({rectModel(*rect, 0.f, 1.f, 0.f), kBarBack});
      if (t > 0.f) boxes.push_back({rectModel(*rect, 0.f, t, 0.01f), glm::mix(kBarLow, kBarHigh, t)});
    }
  }
  if (boxes.empty()) return;
  // All in one draw: a bar's back before its fill, as listed.
  r.begin3D(v.view, v.projection, v.eye, v.clear);
  r.setBlend3D(true);
  r.boxes(boxes);
  r.end3D();
}

// Groups renderers by mesh and material, so that copies of one part (a
// truck's four wheels) cost one draw.
struct Batcher {
  Renderer& r;
  std::vector<MeshBatch> batches;
  std::vector<Vec4> blobs;
  void add(const render::MeshRenderer& mr, const glm::mat4& model) {
    if (!mr.recipe) return;
    int mesh = r.meshFor(mr.recipe);
    if (mesh < 0) return;
    for (auto& b : batches)
      if (b.mesh == mesh && b.castShadows == mr.castShadows && *b.material == mr.material) {
        b.models.push_back(model);
        return;
      }
    batches.push_back(MeshBatch{mesh, &mr.material, {model}, mr.castShadows});
  }
};

// Where the camera looks on the ground, no further than `reach` from the eye.
Vec3 groundFocus(const View& v, float reach) {
  glm::mat4 inv = glm::inverse(v.view);
  // GL's eye looks down its -z (the view's mirror of our +z forward is folded in).
  Vec3 fwd = glm::normalize(Vec3(inv * glm::vec4(0.f, 0.f, -1.f, 0.f)));
  float t = reach;
  if (fwd.y < -1e-3f) t = std::min(reach, -v.eye.y / fwd.y);
  Vec3 p = v.eye + fwd * t;
  p.y = 0.f;
  return p;
}

void drawBatches(Renderer& r, Batcher& b, const glm::mat4& view, const glm::mat4& projection, const Vec3& eye,
                 const Lighting& light, const Vec3& shadowCentre, float shadowRadius, bool sky) {
  WorldPass pass{view, projection, eye, light, shadowCentre, shadowRadius, sky, &b.blobs};
  r.drawWorld(b.batches, pass);
}

}  // namespace

glm::mat4 viewFromPose(const Vec3& position, const eng::Quat& rotation) {
  glm::mat4 mirror = glm::scale(glm::mat4(1.f), Vec3(1.f, 1.f, -1.f));
  return mirror * glm::inverse(poseMatrix(position, rotation));
}

View worldView(eng::Engine& e, float aspect) {
  View v;
  if (eng::Camera* cam = eng::Camera::main(e)) {
    v.view = viewFromPose(cam->object().position(), cam->object().rotation());
    v.projection = cam->projectionMatrix(aspect);
    v.eye = cam->object().position();
    v.clear = cam->clearColour;
    v.fromCamera = true;
    return v;
  }
  // No camera: the world's middle from behind and above.
  v.eye = Vec3(0.f, 7.f, -14.f);
  v.view = viewFromPose(v.eye, eng::lookRotation(Vec3(0.f, 1.f, 0.f) - v.eye));
  v.projection = glm::perspective(glm::radians(60.f), aspect, 0.3f, 1000.f);
  return v;
}

Lighting sceneLighting(eng::Engine& e) {
  Lighting l;
  const render::DrawList& list = render::DrawList::of(e);
  for (auto* light : list.lights) {
    if (light->kind != render::LightKind::Sun) continue;
    l.sunDirection = light->direction();
    l.sunColour = light->colour * light->intensity;
    break;
  }
  if (!list.environments.empty()) {
    const render::Environment* env = list.environments.items().front();
    l.skyTop = env->skyTop;
    l.skyHorizon = env->skyHorizon;
    l.ground = env->ground;
    l.ambient = env->ambient;
    l.fogStart = env->fogStart;
    l.fogEnd = env->fogEnd;
  }
  return l;
}

void drawWorld(eng::Engine& e, Renderer& r, const View& v) {
  const render::DrawList& list = render::DrawList::of(e);
  Batcher b{r, {}, {}};
  for (auto* mr : list.meshes) {
    const eng::GameObject* o = mr->gameObject();
    if (eng::ui::canvasOf(o)) continue;  // a model shown inside the UI draws with its view
    glm::mat4 model = eng::blendedMatrix(*o);
    b.add(*mr, model);
    if (mr->blobShadow > 0.f) {
      Vec3 p(model[3]);
      b.blobs.push_back(Vec4(p.x, 0.f, p.z, mr->blobShadow));
    }
  }
  Lighting light = sceneLighting(e);
  drawBatches(r, b, v.view, v.projection, v.eye, light, groundFocus(v, 45.f), 55.f, true);
  // The effects pass: particles and flames over the world (depth-tested against it), under the UI.
  r.begin3D(v.view, v.projection, v.eye, v.clear);
  drawParticles(e, r, v);
  r.end3D();
  drawWorldUi(list, r, v);
}

void drawModelView(eng::Engine& e, Renderer& r, eng::GameObject& root, float x, float y, float w, float h) {
  auto* mv = root.getComponent<render::ModelView>();
  if (!mv || w < 2.f || h < 2.f) return;
  Batcher b{r, {}, {}};
  // Each renderer relative to the view's own object, through the local transforms alone,
  // so the canvas's scale and place do not matter.
  for (auto* mr : root.getComponentsInChildren<render::MeshRenderer>()) {
    glm::mat4 m(1.f);
    for (const eng::GameObject* o = mr->gameObject(); o && o != &root; o = o->parent())
      m = glm::translate(glm::mat4(1.f), o->localPosition()) * glm::mat4_cast(o->localRotation()) *
          glm::scale(glm::mat4(1.f), o->localScale()) * m;
    b.add(*mr, m);
    if (mr->blobShadow > 0.f) b.blobs.push_back(Vec4(m[3].x, 0.f, m[3].z, mr->blobShadow));
  }
  eng::Quat look = eng::eulerToQuat({mv->pitch, mv->heading, 0.f});
  Vec3 eye = mv->target - look * eng::kForward * mv->distance;
  glm::mat4 view = viewFromPose(eye, look);
  glm::mat4 proj = glm::perspective(glm::radians(mv->fieldOfView), w / h, 0.1f, 200.f);
  r.setViewportRect(x, y, w, h);
  r.clearDepth();
  Lighting light = sceneLighting(e);
  light.fogStart = 1000.f;
  light.fogEnd = 2000.f;
  drawBatches(r, b, view, proj, eye, light, mv->target, 6.f, false);
  r.resetViewport();
}

}  // namespace client
