#pragma once
// The settings' graphics row: auto, low, medium or high, saved under the quality
// key the renderer reads. The chosen button shows its tick; `ChosenLook` colours it.
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace frontend {

class QualityChoice : public eng::Behaviour {
 public:
  // Index = the saved value (0 auto, 1 low, 2 medium, 3 high); child "Tick" of each is its mark.
  eng::SceneArray<eng::Ref<eng::GameObject>> Buttons;

  void start() override;
  void publish(eng::Publisher& p) override;
  // The quality's number; values outside 0..3 are ignored.
  void OnClickQuality(int quality);

 private:
  void mark(int quality);
};

// Colours each listed button by whether its mark (child "Tick") is shown, so the
// chosen one of a row reads at a glance, not only by its small tick.
class ChosenLook : public eng::Behaviour {
 public:
  eng::SceneArray<eng::Ref<eng::GameObject>> Buttons;
  eng::ui::Color chosen{0.3f, 0.71f, 0.24f, 1.f};
  eng::ui::Color other{0.33f, 0.38f, 0.5f, 1.f};

  void update() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace frontend
