#include "gameplay/HitIndicators.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/fx/particles.h"
#include "engine/input/input.h"
#include "engine/ui/rect.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

void HitIndicators::start() {
  // Only eyes need it: a headless run leaves the flash and the numbers hidden.
  if (!eng::fx::presented(engine())) {
    setEnabled(false);
    if (hurtFlash) hurtFlash->setAlpha(0.f);
    for (auto& t : popups)
      if (t) t->gameObject()->setActive(false);
    return;
  }
  live_.assign(static_cast<size_t>(popups.Length()), Popup{});
  for (auto& t : popups)
    if (t) t->gameObject()->setActive(false);
  if (hurtFlash) hurtFlash->setAlpha(0.f);
}

void HitIndicators::show(eng::GameObject* rival, float loss) {
  if (live_.empty()) return;
  size_t i = next_++ % live_.size();
  live_[i] = Popup{eng::Ref<eng::GameObject>(rival), rival->position(), 0.f, true};
  auto* text = popups[static_cast<int>(i)].get();
  text->text = "-" + std::to_string(static_cast<int>(std::lround(loss)));
  text->gameObject()->setActive(true);
  place(i);
  // The play camera looks past the player's truck at the rival it struck, so
  // the rival and its number are in view (only a rival ahead of it: one that
  // rammed the player from behind is left alone).
  if (eng::Camera* cam = camera_.get())
    if (auto* trail = cam->gameObject()->getComponent<eng::TrailingCamera>())
      if (glm::dot(rival->position() - cam->object().position(), cam->object().forward()) > 0.f) trail->lookPast(rival);
}

// Over the rival as the main camera sees it; hidden when behind the camera.
void HitIndicators::place(size_t i) {
  Popup& p = live_[i];
  auto* text = popups[static_cast<int>(i)].get();
  if (auto* o = p.over.get()) p.at = o->position();
  float t = std::clamp(p.age / popupSeconds, 0.f, 1.f);
  eng::Vec3 world = p.at + eng::Vec3(0.f, popupHeight + popupRise * t, 0.f);
  // The main camera changes only at the hand-over: looked up again only when the one kept goes.
  if (!camera_ || !camera_->isActiveAndEnabled()) camera_ = eng::Camera::main(engine());
  eng::Camera* cam = camera_.get();
  auto* canvas = eng::ui::canvasOf(text->gameObject());
  bool seen = false;
  if (cam && canvas) {
    eng::Vec2 screen = eng::Input::of(engine()).screenSize();
    glm::vec4 clip = cam->projectionMatrix(screen.x / std::max(1.f, screen.y)) * cam->viewMatrix() * glm::vec4(world, 1.f);
    if (clip.w > 0.1f) {
      eng::Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
      eng::Vec2 px((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
      text->gameObject()->getComponent<eng::ui::RectElement>()->setAnchoredPosition(canvas->screenToCanvas(px, screen));
      seen = true;
    }
  }
  // Solid for the first half of its life, then fading out.
  text->setAlpha(seen ? std::clamp(2.f * (1.f - t), 0.f, 1.f) : 0.f);
}

void HitIndicators::update() {
  const float dt = eng::time().deltaTime;
  GamePlayController* gc = controller.get();

  // The player's truck: a drop in health flashes the edge.
  if (auto* cm = gc->cM.get()) {
    if (havePlayer_ && cm->Health < lastPlayerHealth_ - 1e-3f)
      flash_ = std::max(flash_, std::clamp(0.45f + (lastPlayerHealth_ - cm->Health) / 60.f, 0.f, 1.f));
    lastPlayerHealth_ = cm->Health;
    havePlayer_ = true;
  }
  if (flash_ > 0.f) flash_ = std::max(0.f, flash_ - dt / std::max(0.05f, flashSeconds));
  if (hurtFlash) hurtFlash->setAlpha(flash_);

  // The rivals, by slot: a drop in health shows the damage over the truck.
  const size_t slots = static_cast<size_t>(gc->AiCars.Length());
  if (rivals_.size() != slots) {
    rivals_.assign(slots, {});
    health_.assign(slots, {});
    lastRivalHealth_.assign(slots, 0.f);
  }
  for (size_t j = 0; j < slots; ++j) {
    eng::GameObject* rival = gc->AiCars[static_cast<int>(j)].get();
    if (!rival) continue;
    if (rivals_[j].get() != rival) {  // a new truck in the slot
      rivals_[j] = eng::Ref<eng::GameObject>(rival);
      health_[j] = rival->getComponent<EnemyCollision>();
      if (health_[j]) lastRivalHealth_[j] = health_[j]->Health;
      continue;
    }
    EnemyCollision* ec = health_[j].get();
    if (!ec) continue;
    if (ec->started() && ec->Health < lastRivalHealth_[j] - 1e-3f) show(rival, lastRivalHealth_[j] - ec->Health);
    lastRivalHealth_[j] = ec->Health;
  }

  for (size_t i = 0; i < live_.size(); ++i) {
    Popup& p = live_[i];
    if (!p.live) continue;
    p.age += dt;
    if (p.age >= popupSeconds) {
      p.live = false;
      popups[static_cast<int>(i)]->gameObject()->setActive(false);
      continue;
    }
    place(i);
  }
}

void HitIndicators::publish(eng::Publisher& p) {
  p.field("controller", controller);
  p.field("hurtFlash", hurtFlash);
  p.field("popups", popups);
  p.field("flash", flash_);
}

}  // namespace gameplay
