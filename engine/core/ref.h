#pragma once
// References that know when their target is gone. Using an absent one throws
// MissingReference; the engine catches it at every callback boundary, logs an
// error line and carries on, so behaviours never test their scene references.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// Base of every error the engine catches at a callback boundary.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MissingReference : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

class IndexOutOfRange : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

// Shared by an engine object and every reference to it; dies with the object.
struct LifeToken {};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t id() const { return id_; }
  std::weak_ptr<LifeToken> lifeToken() const { return life_; }

 private:
  uint64_t id_;
  std::shared_ptr<LifeToken> life_;
};

std::string demangledTypeName(const std::type_info& info);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Object*>(target)->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  // Live target or nullptr.
  T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }

  // Live target or MissingReference.
  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }
  T* checked() const {
    T* p = get();
    if (!p) {
      throw MissingReference(std::string(ptr_ ? "MissingReference: the " : "MissingReference: no ") +
                             demangledTypeName(typeid(T)) +
                             (ptr_ ? " has been destroyed but is still being used" : " is assigned"));
    }
    return p;
  }
  // The object id the reference was made for, 0 when none (kept after the target dies).
  uint64_t id() const { return ptr_ && !life_.expired() ? static_cast<const Object*>(ptr_)->id() : 0; }

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

// A scene-supplied array: indexing outside it is an error the engine catches,
// like a missing reference.
template <class T>
class SceneArray {
 public:
  SceneArray() = default;
  SceneArray(std::initializer_list<T> init) : items_(init) {}
  explicit SceneArray(std::vector<T> items) : items_(std::move(items)) {}
  explicit SceneArray(size_t n) : items_(n) {}

  T& operator[](long long i) { return items_[check(i)]; }
  const T& operator[](long long i) const { return items_[check(i)]; }
  size_t size() const { return items_.size(); }
  int Length() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  void push_back(T v) { items_.push_back(std::move(v)); }
  void resize(size_t n) { items_.resize(n); }
  void clear() { items_.clear(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::vector<T>& vector() { return items_; }
  const std::vector<T>& vector() const { return items_; }

 private:
  size_t check(long long i) const {
    if (i < 0 || static_cast<size_t>(i) >= items_.size())
      throw IndexOutOfRange("IndexOutOfRange: index " + std::to_string(i) + " is outside an array of " +
                            std::to_string(items_.size()));
    return static_cast<size_t>(i);
  }
  std::vector<T> items_;
};

}  // namespace eng
