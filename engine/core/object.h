#pragma once
// Scene objects, components and behaviours.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/publish.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class GameObject;
class Component;

// What a contact callback receives. Speeds are the lengths of the two bodies'
// velocities at the moment of the callback; the approach speeds are the same
// lengths going into the physics step in which the contact began, before that
// step's collision response (0 for contact ends and for bodiless colliders).
struct Contact {
  Ref<GameObject> otherObject;   // the other collider's object (its name tells the side struck)
  Ref<Component> otherBody;      // the other rigid body
  Ref<GameObject> thisCollider;  // our own collider's object
  float speed = 0.f;             // our body's speed
  float otherSpeed = 0.f;        // the other body's speed
  float approachSpeed = 0.f;       // our body's speed before the response
  float otherApproachSpeed = 0.f;  // the other body's speed before the response
  Vec3 point{0.f};
  Vec3 normal{0.f};
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  // Shortcuts to the owner, as behaviours use them all the time.
  GameObject& object() const { return *owner_; }
  Engine& engine() const;

  // The class name without namespace ("GamePlayController", "Slider").
  const std::string& typeName() const;

  // Handlers and inspect fields; see Publisher.
  virtual void publish(Publisher&) {}

  // Engine components that need to know when their object becomes active or
  // inactive in the hierarchy (physics bodies, UI elements).
  virtual void onActivated() {}
  virtual void onDeactivated() {}
  virtual void onRemoved() {}  // just before the component is deleted

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool isBehaviour_ = false;  // set when attached: contact delivery asks it per component
  mutable std::string typeName_;
};

enum Hook : unsigned {
  kHookAwake = 1u << 0,
  kHookEnable = 1u << 1,
  kHookStart = 1u << 2,
  kHookUpdate = 1u << 3,
  kHookFixedUpdate = 1u << 4,
  kHookLateUpdate = 1u << 5,
  kHookDisable = 1u << 6,
  kHookDestroy = 1u << 7,
  kHookContactBegin = 1u << 8,
  kHookContactEnd = 1u << 9,
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  // Hooks. Only those a class overrides are ever called.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onContactEnd(const Contact&) {}

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  // Delayed calls of a published no-argument handler by name, in scaled game time.
  void invoke(const std::string& method, float delaySeconds);
  void invokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
  void cancelInvoke();
  void cancelInvoke(const std::string& method);
  bool isInvoking(const std::string& method) const;

  // Routines. The first step runs at once, up to the first wait.
  RoutineHandle startRoutine(Routine routine, std::string name = {});
  void stopRoutine(const RoutineHandle& handle);
  void stopAllRoutines();
  size_t runningRoutines() const;

  unsigned hooks() const { return hooks_; }

 private:
  friend class GameObject;
  friend class Engine;
  unsigned hooks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;      // enable hook ran and no disable since
  bool pendingStart_ = false;
  int listIndex_[3] = {-1, -1, -1};  // update, fixed, late
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

template <class T>
constexpr unsigned hookMaskOf() {
  unsigned m = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    if (!std::is_same_v<decltype(&T::awake), decltype(&Behaviour::awake)>) m |= kHookAwake;
    if (!std::is_same_v<decltype(&T::onEnable), decltype(&Behaviour::onEnable)>) m |= kHookEnable;
    if (!std::is_same_v<decltype(&T::start), decltype(&Behaviour::start)>) m |= kHookStart;
    if (!std::is_same_v<decltype(&T::update), decltype(&Behaviour::update)>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Behaviour::fixedUpdate)>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Behaviour::lateUpdate)>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::onDisable), decltype(&Behaviour::onDisable)>) m |= kHookDisable;
    if (!std::is_same_v<decltype(&T::onDestroy), decltype(&Behaviour::onDestroy)>) m |= kHookDestroy;
    if (!std::is_same_v<decltype(&T::onContactBegin), decltype(&Behaviour::onContactBegin)>) m |= kHookContactBegin;
    if (!std::is_same_v<decltype(&T::onContactEnd), decltype(&Behaviour::onContactEnd)>) m |= kHookContactEnd;
  }
  return m;
}

class GameObject : public Object {
 public:
  ~GameObject() override;

  Engine& engine() const { return *engine_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  bool destroyed() const { return destroyed_; }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const;  // IndexOutOfRange when outside
  GameObject* findChild(std::string_view name) const;  // direct child, nullptr when none
  GameObject* findDescendant(std::string_view path) const;  // "a/b/c", nullptr when none
  GameObject* root();
  // keepWorld keeps the world position and rotation across the move.
  void setParent(GameObject* parent, bool keepWorld = true);

  // Transform.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }
  Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
  // Inline: asked everywhere, many times a frame.
  Vec3 position() const {
    if (!parent_) return localPosition_;
    if (worldDirty_) refreshWorld();
    return worldPosition_;
  }
  Quat rotation() const {
    if (!parent_) return localRotation_;
    if (worldDirty_) refreshWorld();
    return worldRotation_;
  }
  Vec3 lossyScale() const {
    if (!parent_) return localScale_;
    if (worldDirty_) refreshWorld();
    return worldScale_;
  }
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  void setPositionAndRotation(const Vec3& world, const Quat& rot);
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(eulerToQuat(degrees)); }
  float heading() const { return headingOf(rotation()); }
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  // Bumped on every transform change of this object or an ancestor's (for caches).
  uint64_t transformVersion() const;

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), hookMaskOf<T>());
    return raw;
  }
  template <class T>
  T* getComponent() const {
    // Behaviours ask for their neighbours every frame: the answer per type is
    // kept until a component is added or removed (a cast per component per ask
    // cost more than the asking behaviour's own work).
    const void* key = &typeid(T);
    for (const auto& f : found_)
      if (f.type == key) return static_cast<T*>(f.component);
    T* out = nullptr;
    for (auto& c : components_)
      if ((out = dynamic_cast<T*>(c.get()))) break;
    found_.push_back(Found{key, out});
    return out;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; includeInactive as in the name.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes a component at the end of the frame.
  void destroyComponent(Component* c);

  // Runs every published handler named `method` on this object's behaviours.
  // Returns how many ran; logs an error when none publishes it.
  int sendMessage(const std::string& method, const HandlerArg& arg = {});

  // Content lookups by name.
  bool persistent() const { return persistent_; }

 private:
  friend class Engine;
  friend class Behaviour;
  friend class Component;
  GameObject(Engine* engine, std::string name);
  void attach(std::unique_ptr<Component> c, unsigned hooks);
  void markTransformDirty();
  void markChildrenDirty();
  // Brings the kept world pose up to date from the parent's (objects under a parent only).
  void refreshWorld() const;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->collectInChildren<T>(out, includeInactive);
  }

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true when the engine brings the object to life
  bool initialized_ = false;        // the engine has run awake/enable for it once
  bool destroyed_ = false;
  bool persistent_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // getComponent's answers (the cast pointer, or null), cleared when components_ changes.
  struct Found {
    const void* type;
    void* component;
  };
  mutable std::vector<Found> found_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  uint64_t transformVersion_ = 0;
  // The world pose of an object under a parent, kept until it or an ancestor
  // moves. Worked out by the same arithmetic, in the same order, as walking
  // the parents each time, so the numbers are those of the walk. A dirty
  // object's descendants are all dirty too (one is only made clean through
  // its ancestors), so marking stops at the first one already dirty.
  mutable Vec3 worldPosition_{0.f};
  mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable Vec3 worldScale_{1.f};
  mutable bool worldDirty_ = true;
  int sceneIndex_ = -1;
};

inline Engine& Component::engine() const { return owner_->engine(); }

// Named handlers.
std::optional<Handler> findHandler(Component* c, std::string_view name);
// Converts the argument to the handler's kind (text to integer parses decimal,
// text to object looks the path up); throws ScriptError when it cannot.
void callHandler(const Handler& h, const HandlerArg& arg);
// A button listener: runs the named handler of the first component on target
// that publishes it; errors become log lines.
std::function<void()> bindHandler(Ref<GameObject> target, std::string method, HandlerArg arg = {});
std::function<void()> bindHandler(Ref<Component> target, std::string method, HandlerArg arg = {});

}  // namespace eng
