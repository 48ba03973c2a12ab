#pragma once
// The black-screen fade every menu panel uses, and the generic panel that moves
// forward through it (the main menu leads to the garage this way).
#include <string>

#include "engine/core/object.h"

namespace frontend {

namespace transition {
inline constexpr float kFadeSeconds = 0.25f;
// Showing: the overlay's image fades to clear; the panel's DisableBlackScreen
// switches the overlay off once the fade is over.
void show(eng::Behaviour& panel, const eng::Ref<eng::GameObject>& blackScreen);
// Leaving: the overlay's image goes to 255, clamped to opaque from the first step.
void fadeToBlack(const eng::Ref<eng::GameObject>& blackScreen);
}  // namespace transition

class PanalController : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> Current;
  eng::Ref<eng::GameObject> Next;
  eng::Ref<eng::GameObject> BlackScreen;
  eng::Ref<eng::GameObject> animatedLoading;
  // Settings: this panel's more-games and rate-us links.
  std::string moreGamesLink;
  std::string rateUsLink;

  void onEnable() override;
  void publish(eng::Publisher& p) override;

  void OnClickNext();
  void DisableCurrent();
  void DisableBlackScreen();
  void OnClickMoreGames();
  void OnClickRatesUs();
};

// Opens the link a button's binding gives it.
class OpenLink : public eng::Behaviour {
 public:
  void openThisLink(const std::string& link);
  void publish(eng::Publisher& p) override;
};

}  // namespace frontend
