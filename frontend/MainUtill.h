#pragma once
// The main menu: prepares the saved keys when the menu scene starts, applies
// the sound, opens the garage when the arena asked for it, opens and closes the
// overlays, plays the menu's two sounds, quits and opens the store links.
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace frontend {

class MainUtill : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> animatedLoading;
  // Clip 0: button click; clip 1: a truck bought. Must hold both.
  eng::SceneArray<eng::AudioClip> ACC;
  eng::Ref<eng::AudioSource> AS;
  eng::Ref<eng::GameObject> VehicalSelection;
  eng::Ref<eng::GameObject> mainmenu;
  eng::Ref<eng::GameObject> shopobj;
  eng::Ref<eng::GameObject> Setting;
  eng::Ref<eng::GameObject> Exit;
  // Raised by the garage when a truck is bought; the buy sound plays in the next frame, once.
  static inline bool PlayBuySound = false;
  // Settings: the developer's page on the app store, and the game's page in the store app.
  std::string moreGamesLink;
  std::string rateUsLink;

  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;

  void OnBtnClickSound();
  void OnBuySound();
  void EnableObject(eng::GameObject* Target);
  void DisableObject(eng::GameObject* Target);
  void ShowAdds(eng::GameObject* obj);
  void OnClickSetting();
  void OnClickExit();
  void OnClickYes();
  void OnClickShop();
  void ShowShopFromVehicle();
  void OnExitShop();
  void OnClickMoreGames();
  void OnClickRatesUs();
  void ShowPri(int type);

 private:
  void playClip(int index);
};

}  // namespace frontend
