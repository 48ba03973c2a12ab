/*
 * Forwards to the shared recipe; an empty template gives an empty name and null.
 */
#include "engine/core/template.h"

namespace eng {

const std::string& Template::name() const {
  static const std::string empty;
  return impl_ ? impl_->name : empty;
}

GameObject* Template::build(Engine& e) const { return valid() ? impl_->build(e) : nullptr; }

}  // namespace eng
