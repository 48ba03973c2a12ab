#pragma once
// The Android back key (Escape on a desktop keyboard): whether it went down in
// the current frame. Read through one function so the bridge does not care where
// the key comes from; the source is switchable (the input system, a test).
#include <functional>

namespace hostbridge {

bool backKeyDown();
// Replaces where the key is read from; an empty source means "never pressed".
void setBackKeySource(std::function<bool()> source);
// One press, seen by the next read (the console's `key back`).
void pressBackKey();

}  // namespace hostbridge
