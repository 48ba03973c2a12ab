#pragma once
// Scene lookups that fail like a missing reference: the engine logs the error
// and the handler stops at the step that needed the object or component.
#include <string>

#include "engine/core/object.h"

namespace frontend {

inline eng::GameObject& need(eng::GameObject* o, const char* what = "GameObject") {
  if (!o) throw eng::MissingReference(std::string("MissingReference: no ") + what + " is assigned");
  return *o;
}

// The component T on the object the reference holds.
template <class T>
T& need(const eng::Ref<eng::GameObject>& o) {
  T* c = o->template getComponent<T>();
  if (!c)
    throw eng::MissingReference("MissingReference: there is no " + eng::demangledTypeName(typeid(T)) +
                                " attached to \"" + o->name() + "\"");
  return *c;
}

}  // namespace frontend
