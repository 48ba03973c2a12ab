/*
 * Turns press and release events, which arrive through the two published handlers, into the
 * pressed state of gasBtn; gas is published but not touched here.
 */
#include "gameplay/DriveInputHelper.h"

#include "engine/ui/controls.h"
#include "engine/vehicle/throttle_pedal.h"

namespace gameplay {

void DriveInputHelper::OnPress() { gasBtn->setPressed(true); }
void DriveInputHelper::onRelease() { gasBtn->setPressed(false); }

void DriveInputHelper::publish(eng::Publisher& p) {
  p.field("gasBtn", gasBtn);
  p.field("gas", gas);
  p.handler("OnPress", this, &DriveInputHelper::OnPress);
  p.handler("onRelease", this, &DriveInputHelper::onRelease);
}

}  // namespace gameplay
