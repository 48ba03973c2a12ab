#include "gameplay/HideObj.h"

namespace gameplay {

// Switching off from the enable hook stops the engine before start or any update.
void HideObj::onEnable() { object().setActive(false); }

}  // namespace gameplay
