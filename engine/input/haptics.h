#pragma once
// A short vibration the game asks for (a ram, a wreck), for whatever device the
// platform has: a gamepad's rumble on the desktop, a phone's vibrator, the
// browser's vibrate call. The platform installs the handler; without one, or
// while the sound is off (the settings' switch mutes both), a request does nothing.
#include <functional>

namespace eng::haptics {

struct Pulse {
  float strength = 0.f;  // 0..1
  float seconds = 0.f;
};

using Handler = std::function<void(const Pulse&)>;
// One handler for the process (the platform's device); empty removes it.
void setHandler(Handler h);
bool hasHandler();
// Asks for a vibration; strength is clamped to 0..1 and seconds to 0..1.
void pulse(float strength, float seconds);
// What was asked for and passed on, for tests and the console.
int pulsesSent();
Pulse lastPulse();

}  // namespace eng::haptics
