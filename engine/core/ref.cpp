/*
 * Gives engine objects their ids and life tokens, and makes type names readable.
 */
#include "engine/core/ref.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

namespace eng {

namespace {
// Starts at 1 because Ref::id() uses 0 for no target.
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<LifeToken>()) {}
Object::~Object() = default;

std::string demangledTypeName(const std::type_info& info) {
  int status = 0;
  char* d = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : info.name();
  // __cxa_demangle allocates with malloc; free accepts its null on failure.
  std::free(d);
  return out;
}

}  // namespace eng
