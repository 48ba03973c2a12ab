#pragma once
// The touch controls the player drives with. One mode for the whole run: the
// settings panel sets it, the client's input mapping reads it.
namespace eng {

enum class TouchMode { Buttons = 0, SteeringWheel = 1, Tilt = 2 };

const char* touchModeName(TouchMode m);  // "Buttons", "SteeringWheel", "Tilt"

}  // namespace eng
