#pragma once
// The garage: browse the eight trucks, buy locked ones with coins, pick one.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace frontend {

class VehicalSelection : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> Current;
  eng::Ref<eng::GameObject> Next;
  eng::Ref<eng::GameObject> Back;
  eng::Ref<eng::GameObject> BlackScreen;
  eng::Ref<eng::GameObject> insufficent;
  eng::Ref<eng::ui::Text> userCoin;
  eng::Ref<eng::ui::Image> Speed;
  eng::Ref<eng::ui::Image> Acceleration;
  eng::Ref<eng::ui::Image> Hand;
  eng::Ref<eng::ui::Image> Power;
  eng::SceneArray<float> SpeedArr;
  eng::SceneArray<float> ACCArr;
  eng::SceneArray<float> HandArr;
  eng::SceneArray<float> PowerArr;
  eng::SceneArray<int32_t> VehicalPrices;
  eng::Ref<eng::ui::Text> priceTxt;
  eng::Ref<eng::GameObject> Lock;
  eng::Ref<eng::GameObject> UnlockBtn;
  eng::SceneArray<eng::Ref<eng::GameObject>> Busues;
  eng::Ref<eng::GameObject> animatedLoading;

  // One frame's move of a stat bar towards its target, in 32-bit floats.
  static float stepBar(float fill, float target);

  void onEnable() override;
  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;

  void OnClickLeft();
  void OnClickRight();
  void OnclickBuy();
  void OnClickNext();
  void OnClickBack();
  void DisableBlackScreen();

  int32_t busNumber() const { return BusNumber; }

 private:
  void showOwnership(int32_t n);
  void leave();

  int32_t BusNumber = 0;
  int32_t playercoins = 0;
};

}  // namespace frontend
