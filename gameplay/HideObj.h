#pragma once
// Keeps its object switched off: every activation is undone at once.
#include "engine/core/object.h"

namespace gameplay {

class HideObj : public eng::Behaviour {
 public:
  void onEnable() override;
};

}  // namespace gameplay
