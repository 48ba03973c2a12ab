#pragma once
// The HUD's answer to damage: a red flash round the screen's edge when the
// player's truck is hurt (stronger the more it lost), and the damage dealt
// shown briefly over the struck rival ("-50"), rising and fading, while the
// play camera looks past the player's truck at that rival. It watches
// the healths the damage code leaves behind and changes none of them.
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace gameplay {

class EnemyCollision;
class GamePlayController;

class HitIndicators : public eng::Behaviour {
 public:
  eng::Ref<GamePlayController> controller;
  eng::Ref<eng::ui::Group> hurtFlash;  // over the edge images; its alpha is the flash
  eng::SceneArray<eng::Ref<eng::ui::Text>> popups;  // reused in turn
  float flashSeconds = 0.6f;   // a full flash dies away in this long
  float popupSeconds = 1.2f;
  float popupRise = 1.5f;      // metres the number rises over its life
  float popupHeight = 3.f;     // metres above the rival's origin

  float flash() const { return flash_; }

  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;

 private:
  struct Popup {
    eng::Ref<eng::GameObject> over;  // the rival; its last place is kept once it is gone
    eng::Vec3 at{0.f};
    float age = 0.f;
    bool live = false;
  };
  void show(eng::GameObject* rival, float loss);
  void place(size_t i);
  float flash_ = 0.f;
  float lastPlayerHealth_ = 0.f;
  bool havePlayer_ = false;
  std::vector<float> lastRivalHealth_;
  std::vector<eng::Ref<eng::GameObject>> rivals_;
  std::vector<eng::Ref<EnemyCollision>> health_;
  std::vector<Popup> live_;
  size_t next_ = 0;
  eng::Ref<eng::Camera> camera_;
};

}  // namespace gameplay
