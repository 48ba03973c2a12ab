/*
 * Collects what a component publishes and formats field values as text. A component's publish()
 * calls handler() and field() on a Publisher, whose mode decides which calls take effect: keep the
 * one handler asked for, list handler names and kinds, or format fields. The caller then reads
 * found(), handlerNames() or fields(). Members of differing signatures are wrapped into a Handler,
 * whose kind tells which argument it takes. Field text comes from the inspectValue overloads,
 * which call one another for nested containers.
 */
#pragma once
// One table per behaviour: its public handlers (name -> member, with an optional
// text, integer or object argument) and the fields QA looks at. The same table
// serves delayed calls by name, button bindings, messages from the host and the
// console's `call` and `inspect`.
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class GameObject;
class Template;

// What a binding or a caller passes to a handler.
using HandlerArg = std::variant<std::monostate, std::string, int, Ref<GameObject>>;

enum class HandlerKind { None, Text, Int, Object };

// Publisher's member-pointer overloads fill just the callable that kind names. The others stay
// empty, and calling an empty std::function throws, so look at kind first.
struct Handler {
  HandlerKind kind = HandlerKind::None;
  std::function<void()> none;
  std::function<void(const std::string&)> text;
  std::function<void(int)> integer;
  std::function<void(GameObject*)> object;
};

// Shortest text that reads back to the same value.
std::string formatNumber(double v);
std::string formatNumber(float v);
std::string jsonQuote(std::string_view s);

// inspect formatting; overload inspectValue for new field types.
inline std::string inspectValue(bool v) { return v ? "true" : "false"; }
inline std::string inspectValue(int v) { return std::to_string(v); }
inline std::string inspectValue(unsigned v) { return std::to_string(v); }
inline std::string inspectValue(long v) { return std::to_string(v); }
inline std::string inspectValue(long long v) { return std::to_string(v); }
inline std::string inspectValue(unsigned long v) { return std::to_string(v); }
inline std::string inspectValue(unsigned long long v) { return std::to_string(v); }
inline std::string inspectValue(float v) { return formatNumber(v); }
inline std::string inspectValue(double v) { return formatNumber(v); }
inline std::string inspectValue(const std::string& v) { return jsonQuote(v); }
// Without this overload a const char* would convert to bool in preference to std::string and print
// true. Null prints as an empty pair of quotes.
inline std::string inspectValue(const char* v) { return jsonQuote(v ? v : ""); }
std::string inspectValue(const Vec3& v);
std::string inspectValue(const Vec2& v);
std::string inspectValue(const Vec4& v);
std::string inspectValue(const Template& t);
template <class T>
std::string inspectValue(const Ref<T>& r) {
  return r.alive() ? "#" + std::to_string(r.id()) : "none";
}
// Declared ahead of the bodies so that containers can nest in either order. For purely std types,
// argument-dependent lookup does not search eng, so a template body finds just the overloads
// declared above it.
template <class T>
std::string inspectValue(const std::vector<T>& v);
template <class T>
std::string inspectValue(const SceneArray<T>& v);
template <class K, class V>
std::string inspectValue(const std::map<K, V>& m);
// The enum constraint keeps this from competing for other types. It prints the number, not the
// name: HandlerKind::Text gives 1.
template <class T, class = std::enable_if_t<std::is_enum_v<T>>>
std::string inspectValue(T v) {
  return std::to_string(static_cast<long long>(v));
}
template <class T>
std::string inspectValue(const std::optional<T>& v) {
  return v ? inspectValue(*v) : "none";
}
template <class T>
std::string inspectValue(const std::function<T>& f) {
  return f ? "set" : "none";
}

template <class T>
std::string inspectValue(const std::vector<T>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ",";
    out += inspectValue(static_cast<const T&>(v[i]));
  }
  return out + "]";
}
// vector<bool> packs its bits and has no bool elements to refer to, so this version reads them out
// by value.
template <>
inline std::string inspectValue(const std::vector<bool>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ",";
    out += inspectValue(static_cast<bool>(v[i]));
  }
  return out + "]";
}
template <class T>
std::string inspectValue(const SceneArray<T>& v) {
  return inspectValue(v.vector());
}
// Entries come out in key order, and keys are formatted like values: {1:true,2:false} for int
// keys, quoted names for string keys.
template <class K, class V>
std::string inspectValue(const std::map<K, V>& m) {
  std::string out = "{";
  bool first = true;
  for (auto& [k, val] : m) {
    if (!first) out += ",";
    first = false;
    out += inspectValue(k) + ":" + inspectValue(val);
  }
  return out + "}";
}

// Serves one query: nothing resets found_ or the lists, so a Publisher used again still carries
// its earlier results.
class Publisher {
 public:
  enum class Mode { FindHandler, ListHandlers, ListFields };
  explicit Publisher(Mode mode, std::string_view wanted = {}) : mode_(mode), wanted_(wanted) {}

  // The lambda holds self as a raw pointer, so a Handler must not be called once its component is
  // gone.
  template <class C>
  void handler(std::string_view name, C* self, void (C::*fn)()) {
    if (!wants(name)) return;
    Handler h;
    h.kind = HandlerKind::None;
    h.none = [self, fn] { (self->*fn)(); };
    take(name, std::move(h));
  }
  template <class C>
  void handler(std::string_view name, C* self, void (C::*fn)(const std::string&)) {
    if (!wants(name)) return;
    Handler h;
    h.kind = HandlerKind::Text;
    h.text = [self, fn](const std::string& s) { (self->*fn)(s); };
    take(name, std::move(h));
  }
  // A by-value string gives a different member-pointer type from the const reference one, hence a
  // separate overload; callers see the same Text kind.
  template <class C>
  void handler(std::string_view name, C* self, void (C::*fn)(std::string)) {
    if (!wants(name)) return;
    Handler h;
    h.kind = HandlerKind::Text;
    h.text = [self, fn](const std::string& s) { (self->*fn)(s); };
    take(name, std::move(h));
  }
  template <class C>
  void handler(std::string_view name, C* self, void (C::*fn)(int)) {
    if (!wants(name)) return;
    Handler h;
    h.kind = HandlerKind::Int;
    h.integer = [self, fn](int v) { (self->*fn)(v); };
    take(name, std::move(h));
  }
  template <class C>
  void handler(std::string_view name, C* self, void (C::*fn)(GameObject*)) {
    if (!wants(name)) return;
    Handler h;
    h.kind = HandlerKind::Object;
    h.object = [self, fn](GameObject* o) { (self->*fn)(o); };
    take(name, std::move(h));
  }
  // A handler given as a callable, for odd signatures.
  void handler(std::string_view name, Handler h) {
    if (!wants(name)) return;
    take(name, std::move(h));
  }

  // The text is a snapshot taken during the call. Other modes return before any formatting, so
  // looking up a handler costs no field conversions.
  template <class T>
  void field(std::string_view name, const T& value) {
    if (mode_ != Mode::ListFields) return;
    fields_.emplace_back(std::string(name), inspectValue(value));
  }

  const std::optional<Handler>& found() const { return found_; }
  const std::vector<std::pair<std::string, HandlerKind>>& handlerNames() const { return names_; }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  // Asked before a Handler is built, to spare the work for unwanted names. Once found_ is set
  // further matches are refused, so of two handlers with the same name the first published wins.
  // ListFields refuses them all.
  bool wants(std::string_view name) const {
    if (mode_ == Mode::ListHandlers) return true;
    return mode_ == Mode::FindHandler && !found_ && name == wanted_;
  }
  // Call it after wants() has agreed: outside ListHandlers it overwrites found_ without checking.
  void take(std::string_view name, Handler h) {
    if (mode_ == Mode::ListHandlers)
      names_.emplace_back(std::string(name), h.kind);
    else
      found_ = std::move(h);
  }

  Mode mode_;
  std::string wanted_;
  std::optional<Handler> found_;
  std::vector<std::pair<std::string, HandlerKind>> names_;
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace eng
