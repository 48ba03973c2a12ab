#pragma once
// The client's device for the game's vibrations: every open gamepad that can
// rumble does, for the pulse's length (SDL's game controller rumble), and in
// the browser build the phone vibrates too (the page's vibrate call).
namespace client {

// Installs the handler of eng::haptics; removeHaptics takes it away again.
void installPadHaptics();
void removeHaptics();

}  // namespace client
