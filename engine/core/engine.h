#pragma once
// The engine: owns the scene objects, runs the frame, keeps time, delayed calls,
// routines and scenes. One engine is "current" at a time (the game's, or a test's).
//
// One frame (step), in order:
//   1. awake/enable what was created since the last frame
//   2. start what has not started, before its first update
//   3. fixed steps: scaled time accumulated, then per step: fixed updates,
//      systems' fixed step (physics step and its contact callbacks)
//   4. updates, then systems' update (tweens)
//   5. delayed calls and routine waits that are due
//   6. late updates (followers, cameras), then systems' late update
//   7. draw (systems' draw; client only)
//   8. remove what was destroyed this frame
//   9. finish a pending scene load
//  10. end-of-frame listeners, in the order they were added (the preference
//      store persists in the one setPrefs adds; the application sets the
//      store first, so a frame's writes are on disk before other listeners run)
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace eng {

class PrefStore;
namespace internal {
struct EngineCore;
}

// A platform facility driven by the frame (physics world, tweens, renderer).
class System {
 public:
  virtual ~System() = default;
  virtual void fixedStep(float /*dt*/) {}
  virtual void update(float /*dt*/) {}
  virtual void lateUpdate(float /*dt*/) {}
  virtual void draw() {}
  virtual void beforeSceneUnload() {}
  virtual void afterSceneLoad(int /*index*/) {}
};

// The per-frame hooks a system type overrides; the frame calls only those.
enum SystemHook : unsigned {
  kSystemFixedStep = 1u << 0,
  kSystemUpdate = 1u << 1,
  kSystemLateUpdate = 1u << 2,
  kSystemDraw = 1u << 3,
  kSystemEveryHook = (1u << 4) - 1,
};

template <class T>
constexpr unsigned systemHooksOf() {
  unsigned m = 0;
  if (!std::is_same_v<decltype(&T::fixedStep), decltype(&System::fixedStep)>) m |= kSystemFixedStep;
  if (!std::is_same_v<decltype(&T::update), decltype(&System::update)>) m |= kSystemUpdate;
  if (!std::is_same_v<decltype(&T::lateUpdate), decltype(&System::lateUpdate)>) m |= kSystemLateUpdate;
  if (!std::is_same_v<decltype(&T::draw), decltype(&System::draw)>) m |= kSystemDraw;
  return m;
}

struct SceneInfo {
  std::string name;
  std::function<void(Engine&)> build;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game code (statics, prefs, time) talks to.
  static Engine& current();
  static Engine* currentOrNull();
  void makeCurrent();

  // ---- objects
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Builds the template's tree as a new top-level object at a world position and
  // rotation, then runs awake/enable on it before returning.
  GameObject* instantiate(const Template& t, const Vec3& position, const Quat& rotation);
  GameObject* instantiate(const Template& t);
  void destroy(GameObject* obj, float delaySeconds = 0.f);
  void destroy(Component* c);
  // Keeps a top-level object (and its children) across scene loads.
  void dontDestroyOnLoad(GameObject* obj);
  // Runs awake/enable on every object created since the last call.
  void awakePending();

  GameObject* objectById(uint64_t id) const;
  // The first object active in the hierarchy with that name, in hierarchy order.
  GameObject* find(std::string_view name) const;
  // Like find, but inactive objects too.
  GameObject* findAny(std::string_view name) const;
  // "a/b/c": the first name anywhere (inactive included, hierarchy order), the rest children.
  GameObject* findPath(std::string_view path) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Depth-first hierarchy order over every live object.
  void forEachObject(const std::function<void(GameObject*)>& fn) const;

  template <class T>
  T* findObjectOfType() const {
    T* out = nullptr;
    forEachObjectUntil([&](GameObject* o) {
      if (!o->activeInHierarchy()) return false;
      for (auto* t : o->getComponents<T>()) {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
          if (!static_cast<Behaviour*>(t)->enabled()) continue;
        }
        out = t;
        return true;
      }
      return false;
    });
    return out;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    forEachObject([&](GameObject* o) {
      if (!o->activeInHierarchy()) return;
      for (auto* t : o->getComponents<T>()) {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
          if (!static_cast<Behaviour*>(t)->enabled()) continue;
        }
        out.push_back(t);
      }
    });
    return out;
  }
  // First active (and enabled) component whose type name matches.
  Component* findComponentByTypeName(std::string_view typeName) const;

  // ---- scenes
  void registerScene(int index, std::string name, std::function<void(Engine&)> build);
  bool hasScene(int index) const;
  // Single mode, at the end of the current (or, between frames, the next) frame.
  void loadScene(int index);
  // Now, outside a frame (the first scene, tests).
  void loadSceneNow(int index);
  int currentScene() const { return currentScene_; }
  bool sceneLoadPending() const { return pendingScene_.has_value(); }
  int addSceneLoadedListener(std::function<void(int)> fn);
  int addEndOfFrameListener(std::function<void()> fn);
  void removeListener(int handle);

  // ---- the frame
  void step(float unscaledDt = 1.f / 60.f);
  void runFrames(int n, float unscaledDt = 1.f / 60.f);
  // Runs frames until `seconds` of unscaled time have passed.
  void runSeconds(float seconds, float unscaledDt = 1.f / 60.f);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // ---- systems
  void addSystem(System* s);
  // The same, for a system that needs only the per-frame hooks in `hooks`
  // (SystemHook bits): the frame calls it for those alone.
  void addSystem(System* s, unsigned hooks);
  void removeSystem(System* s);
  template <class T>
  T* system() const {
    // Asked for many times a frame: the answer per type is kept, in a slot of
    // its own, until the list changes.
    static const size_t slot = nextSystemSlot();
    if (slot < systemCache_.size() && systemCache_[slot].known) return static_cast<T*>(systemCache_[slot].found);
    T* found = nullptr;
    for (auto* s : systems_)
      if ((found = dynamic_cast<T*>(s))) break;
    if (slot >= systemCache_.size()) systemCache_.resize(slot + 1);
    systemCache_[slot] = KnownSystem{true, found};
    return found;
  }
  // Systems the engine owns (created on demand by the facility that needs them).
  template <class T>
  T& ownedSystem() {
    if (T* t = system<T>()) return *t;
    auto p = std::make_unique<T>();
    T* raw = p.get();
    owned_.push_back(std::move(p));
    addSystem(raw, systemHooksOf<T>());
    return *raw;
  }

  // ---- the preference store (set by the application or the test). Setting it
  // adds the end-of-frame listener that persists what changed.
  void setPrefs(PrefStore* store);
  PrefStore& prefs() const;
  bool hasPrefs() const { return prefs_ != nullptr; }

  // ---- quitting (the game ends itself)
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- contacts, delivered by the physics system
  void dispatchContact(GameObject* receiver, const Contact& c, bool begin);

  // Runs fn and turns any error into a log line naming `where`; false when it failed.
  static bool guarded(const std::string& where, const std::function<void()>& fn);

  uint64_t frameCount() const { return time_.frameCount; }
  size_t objectCount() const { return objects_.size(); }

 private:
  friend class GameObject;
  // The core's own way in (engine/core/engine_internal.h): delayed calls,
  // routine waits, activation. Game code uses Behaviour and GameObject instead.
  friend struct internal::EngineCore;
  void scheduleInvoke(Behaviour* b, const std::string& method, double delay, double repeat);
  void cancelInvokes(Behaviour* b, const std::string* method);
  bool hasInvoke(const Behaviour* b, const std::string& method) const;
  void scheduleRoutine(RoutineState* s, double delay, bool realtime);
  void scheduleRoutineNextFrame(RoutineState* s);
  void scheduleRoutineUntil(RoutineState* s, std::function<bool()> pred);
  void resumeRoutine(const std::shared_ptr<RoutineState>& s);
  void onActivationChanged(GameObject* obj, bool nowActive);
  void behaviourEnabledChanged(Behaviour* b);
  void registerRunning(Behaviour* b);
  void unregisterRunning(Behaviour* b);

  // A behaviour's life, each step in one place: a component comes to life
  // (onActivated, then wake); wake is awake once, then enable when its object
  // is live and active; halt stops its lists, routines and delayed calls the
  // moment it is destroyed; retire is disable, onDestroy and out of the start
  // queue when it is removed at the end of the frame.
  void activate(Component* c);
  void wake(Behaviour* b);
  void halt(Behaviour* b);
  void retire(Behaviour* b);
  void forEachObjectUntil(const std::function<bool(GameObject*)>& fn) const;
  void bringToLife(GameObject* obj);
  void activateTree(GameObject* obj);
  void deactivateTree(GameObject* obj);
  void enableBehaviour(Behaviour* b);
  void disableBehaviour(Behaviour* b);
  void runStarts();
  void runDue();
  void removeDestroyed();
  void finalizeObject(GameObject* obj);
  void performSceneLoad(int index);
  void compact();
  void markDestroyed(GameObject* obj);
  template <class Fn>
  void forEachSystem(const char* what, int hook, Fn&& fn);
  void relistSystems();

  struct Timed {
    double due;
    uint64_t seq;
    bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  struct InvokeEntry {
    Ref<Behaviour> target;
    std::string method;
    double repeat = -1;
    bool cancelled = false;
  };
  struct RoutineWait {
    std::weak_ptr<RoutineState> state;
    bool realtime = false;
  };

  std::unordered_map<uint64_t, std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> pendingAwake_;
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> lists_[3];  // update, fixed, late
  bool listsDirty_[3] = {false, false, false};
  std::vector<uint64_t> destroyQueue_;
  std::vector<std::pair<double, Ref<GameObject>>> delayedDestroy_;
  std::vector<Ref<Component>> componentDestroyQueue_;

  std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>> timedQueue_;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>> realtimeQueue_;
  std::unordered_map<uint64_t, InvokeEntry> invokes_;
  std::unordered_map<uint64_t, RoutineWait> routineWaits_;
  std::vector<std::weak_ptr<RoutineState>> nextFrame_;
  std::vector<std::pair<std::weak_ptr<RoutineState>, std::function<bool()>>> untilWaits_;
  uint64_t seq_ = 0;

  std::map<int, SceneInfo> scenes_;
  int currentScene_ = -1;
  std::optional<int> pendingScene_;
  bool loadingScene_ = false;
  std::map<int, std::function<void(int)>> sceneLoadedListeners_;
  std::map<int, std::function<void()>> endOfFrameListeners_;
  std::vector<std::pair<int, std::function<void()>>> eofCopy_;
  int nextListener_ = 1;

  std::vector<System*> systems_;
  std::vector<unsigned> systemHooks_;     // beside systems_: the hooks each one needs
  std::vector<System*> hookedSystems_[4];  // per hook (fixed step, update, late update, draw), in systems_' order
  std::vector<System*> systemsCopy_;
  struct KnownSystem {
    bool known = false;
    void* found = nullptr;
  };
  // Indexed by the slot each system type draws once per process.
  static size_t nextSystemSlot();
  mutable std::vector<KnownSystem> systemCache_;
  std::vector<std::unique_ptr<System>> owned_;
  TimeState time_;
  PrefStore* prefs_ = nullptr;
  int prefsListener_ = 0;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  bool tearingDown_ = false;
};

// Shortcuts for game code, routed to the current engine.
inline Engine& engine() { return Engine::current(); }
inline TimeState& time() { return Engine::current().time(); }

}  // namespace eng
