#pragma once
// The arena's and the menu's feedback pieces: what each truck sounds like and
// throws up, what a hit shows, the wrecks, the hurt flash and damage numbers on
// the HUD, the arena's music, crowd and stings, and the menu's music.
#include <string>

#include "content/arena_tables.h"
#include "engine/core/object.h"
#include "engine/vehicle/thruster.h"

namespace gameplay {
class GamePlayController;
}

namespace content {

class SceneBuilder;

// Engine, skid and thruster sounds, wheel dust, sparks and debris, and the
// hit feedback, fitted to a truck built from `b`. `player`: the sounds are
// heard at full strength over the play camera's trailing distance.
void fitTruckFeedback(eng::Engine& e, eng::GameObject* top, const TruckBuild& b,
                      const eng::SceneArray<eng::Ref<eng::Thruster>>& thrusters, bool player);

// A burnt-out truck of that build: its body and wheels, charred, a dynamic body
// heavy enough to stay put, smoking for `seconds` and then cleared away.
eng::GameObject* buildWreck(eng::Engine& e, const std::string& name, const TruckBuild& b, float seconds);

// The hurt flash and damage numbers over the HUD, and the arena's music, crowd and stings.
void buildArenaFeedback(SceneBuilder& b, gameplay::GamePlayController* gc, eng::GameObject* hud);

// The menu's music loop.
void buildMenuMusic(eng::Engine& e);

}  // namespace content
