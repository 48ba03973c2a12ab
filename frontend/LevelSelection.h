#pragma once
// The mission list: twenty mission buttons on two pages of ten; missions open
// one after the other, and a button starts the arena with its mission.
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace frontend {

class LevelSelection : public eng::Behaviour {
 public:
  static constexpr int kMissionButtons = 20;
  // Missions below this index open the arena; the last four reload the menu.
  static constexpr int kArenaMissions = 16;

  eng::Ref<eng::GameObject> Current;
  eng::Ref<eng::GameObject> Next;
  eng::Ref<eng::GameObject> Back;
  eng::Ref<eng::GameObject> BlackScreen;
  eng::Ref<eng::GameObject> loading;
  eng::Ref<eng::GameObject> Panel1;
  eng::Ref<eng::GameObject> Panel2;
  eng::Ref<eng::GameObject> animatedLoading;
  // Index = mission number; child 1 of each is its lock icon.
  eng::SceneArray<eng::Ref<eng::GameObject>> Buttons;
  eng::Ref<eng::ui::Text> userCoin;
  // Missions already won wear this colour and show their child "Won" (a tick),
  // so the next mission to play stands out from them.
  eng::ui::Color wonColour{0.3f, 0.71f, 0.24f, 1.f};
  // What the host's toast says when a mission that is not built yet is chosen.
  static constexpr const char* kComingSoon = "More missions coming soon";

  void onEnable() override;
  void start() override;
  void publish(eng::Publisher& p) override;

  void OnClickPlayMission(const std::string& mission);
  void OnClickRight();
  void OnClickLeft();
  void OnClickNext();
  void OnClickBack();
  void DisableBlackScreen();

 private:
  eng::Routine StartLocks();
  void showCoins();
  void shrinkAll();
  void grow(int first, int last);
  void markWon();

  int32_t PlayerCoin = 0;
  int32_t missionUnlocked = 0;
};

}  // namespace frontend
