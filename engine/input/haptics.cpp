/*
 * Clamps a vibration request, records it and passes it to the one installed handler.
 */
#include "engine/input/haptics.h"

#include <algorithm>

#include "engine/audio/audio.h"

namespace eng::haptics {

namespace {
Handler g_handler;
int g_sent = 0;
Pulse g_last;
}  // namespace

void setHandler(Handler h) { g_handler = std::move(h); }
bool hasHandler() { return static_cast<bool>(g_handler); }

void pulse(float strength, float seconds) {
  if (AudioListener::volume() <= 0.f) return;  // off with the sound
  Pulse p{std::clamp(strength, 0.f, 1.f), std::clamp(seconds, 0.f, 1.f)};
  if (p.strength <= 0.f || p.seconds <= 0.f) return;
  // Counted and kept before the handler is looked at, so a pulse is recorded even with none
  // installed.
  ++g_sent;
  g_last = p;
  if (g_handler) g_handler(p);
}

int pulsesSent() { return g_sent; }
Pulse lastPulse() { return g_last; }

}  // namespace eng::haptics
