#pragma once
// The game's icon, drawn in code: a monster truck under an impact star on a
// rounded tile. Every size is drawn from the shapes themselves (4 x 4 samples
// a pixel), not scaled from a bigger picture, and small sizes drop the details
// that would only blur.
#include "art/icon/image.h"

namespace icon {

Image drawIcon(int size);

// The sizes the game installs, in pixels (the hicolor theme's NxN folders).
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

}  // namespace icon
