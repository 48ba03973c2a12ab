#pragma once
// Everything the game uses of the vehicle layer.
#include "engine/vehicle/ai_driver.h"
#include "engine/vehicle/mobile_controls.h"
#include "engine/vehicle/steering_wheel.h"
#include "engine/vehicle/throttle_pedal.h"
#include "engine/vehicle/thruster.h"
#include "engine/vehicle/touch_mode.h"
#include "engine/vehicle/truck_builder.h"
#include "engine/vehicle/truck_controller.h"
