#include "client/haptics_pad.h"

#include <SDL.h>

#include <algorithm>

#include "client/web_page.h"
#include "engine/input/haptics.h"

namespace client {

void installPadHaptics() {
  eng::haptics::setHandler([](const eng::haptics::Pulse& p) {
    const auto low = static_cast<Uint16>(std::clamp(p.strength, 0.f, 1.f) * 0xFFFF);
    const auto high = static_cast<Uint16>(std::clamp(p.strength * 0.6f, 0.f, 1.f) * 0xFFFF);
    const auto ms = static_cast<Uint32>(p.seconds * 1000.f);
    // The pads the input opened; one that cannot rumble just says no.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
        SDL_GameControllerRumble(pad, low, high, ms);
    }
    // In a phone's browser the phone itself buzzes (nothing happens elsewhere).
    pageVibrate(static_cast<int>(ms));
  });
}

void removeHaptics() { eng::haptics::setHandler({}); }

}  // namespace client
