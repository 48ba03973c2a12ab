#pragma once
// The game's sounds, made here from code: the arena's engine, skid, thruster,
// crowd and impact sounds, the win and loss stings and the two music loops.
// Loops come out seamless (their last samples run into their first).
#include <string>
#include <vector>

namespace client {

// Mono samples in -1..1 at `rate` for a clip name; empty when the name is not
// one of the game's own sounds.
std::vector<float> synthesize(const std::string& name, int rate);

}  // namespace client
