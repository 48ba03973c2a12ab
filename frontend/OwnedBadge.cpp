#include "frontend/OwnedBadge.h"

namespace frontend {

void OwnedBadge::lateUpdate() {
  bool locked = Lock->activeSelf();
  if (price->activeSelf() != locked) price->setActive(locked);
  if (priceLabel->activeSelf() != locked) priceLabel->setActive(locked);
  if (owned->activeSelf() == locked) owned->setActive(!locked);
}

void OwnedBadge::publish(eng::Publisher& p) {
  p.field("Lock", Lock);
  p.field("price", price);
  p.field("priceLabel", priceLabel);
  p.field("owned", owned);
}

}  // namespace frontend
