#pragma once
// The garage's price tag and its "owned" badge: while the lock overlay is up
// (the shown truck is not owned) the price shows, otherwise the badge. It only
// follows the lock; the garage's own steps decide ownership.
#include "engine/core/object.h"

namespace frontend {

class OwnedBadge : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> Lock;   // the garage's lock overlay
  eng::Ref<eng::GameObject> price;       // shown while locked: the tag
  eng::Ref<eng::GameObject> priceLabel;  // and the price's own label
  eng::Ref<eng::GameObject> owned;  // shown otherwise

  void lateUpdate() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace frontend
