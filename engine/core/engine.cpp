/*
 * Runs the object world frame by frame: objects are created asleep, woken in batches, started,
 * updated through per-hook lists, and deleted at a fixed point late in the frame. Destroying only
 * marks and queues; removeDestroyed later runs the last hooks and frees memory, so pointers stay
 * usable while hooks run. Lists that hooks may change are walked by index, copied or moved out
 * first, and holes left in the hook lists are closed by compact. Delayed calls and routine waits
 * share one sequence counter and are resumed by runDue. Hook errors are logged at the callback
 * boundary, and the frame goes on.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace eng {

namespace detail {
void setCurrentRoutine(RoutineState* s);
}

namespace {
Engine* g_current = nullptr;
// Every engine alive, oldest first.
std::vector<Engine*>& liveEngines() {
  // A function-local static is built on first use, so an engine constructed during static
  // initialisation still finds it ready.
  static std::vector<Engine*> engines;
  return engines;
}

// The error being handled as one log line naming where it happened; every
// callback boundary (hooks, handlers, delayed calls, routine steps) reports
// through here, whatever was thrown.
void logCurrentError(const std::string& at) {
  // The bare throw rethrows the exception in flight, so this may be called only from inside a
  // catch block; elsewhere it would end the program.
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string(e.what()) + " (in " + at + ")");
  } catch (...) {
    log::error("unknown error (in " + at + ")");
  }
}

std::string where(Behaviour* b, const char* hook) {
  return b->typeName() + "." + hook + " on \"" + b->gameObject()->name() + "\"";
}

// One hook over one per-hook list. Indexing (not iterators) because a hook may
// enable behaviours and so append to the list it is walking; removed entries
// are null until the end of the frame.
template <void (Behaviour::*Hook)()>
void dispatch(const std::vector<Behaviour*>& list, const char* hook) {
  // The size is read again on each turn, so behaviours appended by a hook are reached in this same
  // pass.
  for (size_t i = 0; i < list.size(); ++i) {
    Behaviour* b = list[i];
    if (!b) continue;
    try {
      (b->*Hook)();
    } catch (...) {
      logCurrentError(where(b, hook));
    }
  }
}
}  // namespace

Engine::Engine() {
  liveEngines().push_back(this);
  g_current = this;
}

Engine::~Engine() {
  Engine* const wasCurrent = g_current;
  tearingDown_ = true;
  // The last hooks run below and may ask for the current engine; they must reach this one, not
  // another that is alive.
  makeCurrent();
  for (auto* r : std::vector<GameObject*>(roots_)) markDestroyed(r);
  // Runs onDisable, onDestroy and onRemoved while the systems are still listed, which is why the
  // systems are cleared only afterwards.
  removeDestroyed();
  objects_.clear();
  systems_.clear();
  systemHooks_.clear();
  for (auto& l : hookedSystems_) l.clear();
  systemCache_.clear();
  owned_.clear();
  // Engines may end in any order: the current one goes back to what it was, or,
  // when this one was current, to the newest engine still alive, never to one gone.
  auto& live = liveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // With engines A, B and C made in that order and C current, ending C makes B current, while
  // ending A leaves C current.
  g_current = wasCurrent != this ? wasCurrent : (live.empty() ? nullptr : live.back());
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine exists");
  return *g_current;
}
Engine* Engine::currentOrNull() { return g_current; }
void Engine::makeCurrent() { g_current = this; }

void Engine::setPrefs(PrefStore* store) {
  // Handles start at 1, so 0 means no listener. Dropping the old one first keeps a single
  // persisting listener however often the store is swapped; a null store leaves none.
  if (prefsListener_) removeListener(prefsListener_);
  prefsListener_ = 0;
  prefs_ = store;
  // What the frame changed is on disk before the next frame starts.
  if (prefs_) prefsListener_ = addEndOfFrameListener([this] { prefs_->persistIfDirty(); });
}

PrefStore& Engine::prefs() const {
  if (!prefs_) throw std::logic_error("the engine has no preference store");
  return *prefs_;
}

bool Engine::guarded(const std::string& at, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    logCurrentError(at);
  }
  return false;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::createObject(std::string name, GameObject* parent) {
  std::unique_ptr<GameObject> o(new GameObject(this, std::move(name)));
  GameObject* raw = o.get();
  objects_.emplace(raw->id(), std::move(o));
  // Objects belong to the scene being built or running at their creation, and a child takes its
  // root's persistence, so it survives a scene load together with its tree.
  raw->sceneIndex_ = currentScene_;
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
    raw->persistent_ = parent->root()->persistent_;
  } else {
    roots_.push_back(raw);
  }
  // No hook runs yet: the caller can still add components and children before awakePending brings
  // the object to life.
  pendingAwake_.push_back(raw);
  return raw;
}

GameObject* Engine::instantiate(const Template& t, const Vec3& position, const Quat& rotation) {
  GameObject* root = t.build(*this);
  if (!root) throw MissingReference("MissingReference: the template to instantiate is not assigned");
  if (root->parent_) root->setParent(nullptr, true);
  // The pose is set before awakePending, so awake and onEnable already see the final position.
  // While a scene builds, waking is left to performSceneLoad.
  root->setPositionAndRotation(position, rotation);
  if (!loadingScene_) awakePending();
  return root;
}

GameObject* Engine::instantiate(const Template& t) {
  GameObject* root = t.build(*this);
  if (!root) throw MissingReference("MissingReference: the template to instantiate is not assigned");
  if (!loadingScene_) awakePending();
  return root;
}

void Engine::destroy(GameObject* obj, float delay) {
  if (!obj) return;
  if (delay > 0.f) {
    // The due time is on the scaled clock, so a time scale of zero also holds back the
    // destruction. The Ref lets step notice an object that went away earlier.
    delayedDestroy_.emplace_back(time_.time + delay, Ref<GameObject>(obj));
    return;
  }
  markDestroyed(obj);
}

void Engine::destroy(Component* c) {
  if (!c) return;
  for (auto& r : componentDestroyQueue_)
    if (r.get() == c) return;
  // Halted now but removed later. The queue check above keeps a component destroyed twice from
  // being queued twice.
  if (auto* b = dynamic_cast<Behaviour*>(c)) halt(b);
  componentDestroyQueue_.emplace_back(c);
}

void Engine::halt(Behaviour* b) {
  // running_ is left set on purpose of order: retire reads it later to decide whether onDisable is
  // still owed.
  unregisterRunning(b);
  b->stopAllRoutines();
  cancelInvokes(b, nullptr);
}

void Engine::markDestroyed(GameObject* obj) {
  if (obj->destroyed_) return;
  // Set before the children are visited, because the last line relies on it: a child whose parent
  // is already marked is not queued, as finalizeObject reaches it through the parent. Destroying a
  // root with two children queues one id, not three.
  obj->destroyed_ = true;
  for (auto& c : obj->components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) halt(b);
  for (auto* ch : obj->children_) markDestroyed(ch);
  if (!obj->parent_ || !obj->parent_->destroyed_) destroyQueue_.push_back(obj->id());
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // Starts from the root whichever object was passed, since a scene load decides root by root what
  // to unload.
  GameObject* r = obj->root();
  std::function<void(GameObject*)> mark = [&](GameObject* o) {
    o->persistent_ = true;
    for (auto* c : o->children_) mark(c);
  };
  mark(r);
}

void Engine::awakePending() {
  while (!pendingAwake_.empty()) {
    // Awake hooks may create more objects. These land in the emptied member list, and the outer
    // loop repeats until a round adds nothing.
    auto list = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (auto* o : list) {
      if (objects_.count(o->id()) && !o->initialized_ && !o->destroyed_) bringToLife(o);
    }
  }
}

void Engine::bringToLife(GameObject* obj) {
  // Parents come first, because a child's activity in the hierarchy is worked out from its
  // parent's. Waking the parent can run hooks that wake this object too, hence the second check.
  if (obj->parent_ && !obj->parent_->initialized_) bringToLife(obj->parent_);
  if (obj->initialized_) return;
  // Set even when the object is inactive: activateTree refuses objects without this flag, so a
  // later activation depends on it.
  obj->initialized_ = true;
  bool parentActive = obj->parent_ ? obj->parent_->activeInHierarchy_ : true;
  if (obj->activeSelf_ && parentActive) {
    // Children still waiting come to life in their own turn, after this one.
    obj->activeInHierarchy_ = true;
    // Walked by index because a hook may add components, and stopped as soon as a hook destroys
    // the object.
    for (size_t i = 0; i < obj->components_.size() && !obj->destroyed_; ++i) activate(obj->components_[i].get());
    // Children that were already alive (a re-parent) follow the parent.
    for (auto* ch : std::vector<GameObject*>(obj->children_))
      if (ch->initialized_ && ch->activeSelf_ && !ch->activeInHierarchy_) activateTree(ch);
  }
}

void Engine::onActivationChanged(GameObject* obj, bool nowActive) {
  if (nowActive)
    activateTree(obj);
  else
    deactivateTree(obj);
}

void Engine::activateTree(GameObject* obj) {
  // The last test makes a repeated or nested activation harmless to the hooks: an object already
  // active does not get onActivated again.
  if (obj->destroyed_ || !obj->initialized_ || obj->activeInHierarchy_) return;
  obj->activeInHierarchy_ = true;
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    if (!obj->activeInHierarchy_) return;  // a hook switched it off again
    activate(obj->components_[i].get());
  }
  for (auto* ch : std::vector<GameObject*>(obj->children_)) {
    if (!obj->activeInHierarchy_) return;
    // A child switched off by itself stays off, and its whole subtree with it.
    if (ch->activeSelf_) activateTree(ch);
  }
}

void Engine::deactivateTree(GameObject* obj) {
  if (!obj->activeInHierarchy_) return;
  // Cleared before any hook runs, so hooks see the object as inactive and a nested call returns at
  // once. Children are switched off before this object's own components, the reverse of
  // activateTree.
  obj->activeInHierarchy_ = false;
  for (auto* ch : std::vector<GameObject*>(obj->children_))
    if (ch->activeInHierarchy_) deactivateTree(ch);
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      // Done outside the running_ test, so routines of a behaviour that is already disabled stop
      // as well.
      b->stopAllRoutines();
      if (b->running_) disableBehaviour(b);
    }
    guarded("onDeactivated of " + c->typeName(), [&] { c->onDeactivated(); });
  }
}

void Engine::behaviourEnabledChanged(Behaviour* b) {
  GameObject* o = b->gameObject();
  // Compares what should be with running_, so a change that makes no difference, such as enabling
  // a behaviour on an inactive object, calls no hook.
  bool shouldRun = b->enabled_ && o->activeInHierarchy_ && !o->destroyed_;
  if (shouldRun && !b->running_) {
    wake(b);
  } else if (!shouldRun && b->running_) {
    disableBehaviour(b);
  }
}

void Engine::activate(Component* c) {
  // onActivated comes before awake and onEnable, so a component's own setup is done when its
  // behaviour hooks run.
  guarded("onActivated of " + c->typeName(), [&] { c->onActivated(); });
  if (auto* b = dynamic_cast<Behaviour*>(c)) wake(b);
}

void Engine::wake(Behaviour* b) {
  // awake depends on the object being active, not on enabled_: a disabled behaviour is awoken here
  // but not enabled. The flag is set before the hook, so a nested wake cannot call it twice.
  if (!b->awoken_) {
    b->awoken_ = true;
    if (b->hooks_ & kHookAwake) guarded(where(b, "awake"), [&] { b->awake(); });
  }
  GameObject* o = b->gameObject();
  // Tested after awake, which may have disabled the behaviour, switched off its object or already
  // enabled it.
  if (b->enabled_ && o->activeInHierarchy_ && !o->destroyed_ && !b->running_) enableBehaviour(b);
}

void Engine::retire(Behaviour* b) {
  if (b->running_) disableBehaviour(b);
  // A behaviour that was never awoken gets no onDestroy, so the two hooks stay paired.
  if (b->awoken_ && (b->hooks_ & kHookDestroy)) guarded(where(b, "onDestroy"), [&] { b->onDestroy(); });
  if (b->pendingStart_) {
    // The start queue holds raw pointers, so the behaviour must leave it before its memory is
    // freed.
    std::erase(pendingStart_, b);
    b->pendingStart_ = false;
  }
  b->stopAllRoutines();
}

void Engine::enableBehaviour(Behaviour* b) {
  b->running_ = true;
  if (b->hooks_ & kHookEnable) guarded(where(b, "onEnable"), [&] { b->onEnable(); });
  // onEnable may itself disable the behaviour or destroy the object; it must then not be queued or
  // listed.
  if (!b->running_ || b->gameObject()->destroyed_) return;
  if (!b->started_) {
    if (!b->pendingStart_) {
      // The first enable goes through the start queue, and runStarts lists the behaviour after
      // start. Enabling it again later lists it directly. The flag keeps quick off-and-on
      // switching from queueing it twice.
      b->pendingStart_ = true;
      pendingStart_.push_back(b);
    }
  } else {
    registerRunning(b);
  }
}

void Engine::disableBehaviour(Behaviour* b) {
  // Cleared before onDisable, so disabling again from within the hook finds nothing to do.
  b->running_ = false;
  unregisterRunning(b);
  if (b->hooks_ & kHookDisable) guarded(where(b, "onDisable"), [&] { b->onDisable(); });
}

void Engine::registerRunning(Behaviour* b) {
  // The order of the masks must match lists_: 0 update, 1 fixed, 2 late. listIndex_ holds the
  // position in each list, with a negative value meaning not listed, which also prevents double
  // entries.
  static constexpr unsigned masks[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
  for (int k = 0; k < 3; ++k) {
    if ((b->hooks_ & masks[k]) && b->listIndex_[k] < 0) {
      b->listIndex_[k] = static_cast<int>(lists_[k].size());
      lists_[k].push_back(b);
    }
  }
}

void Engine::unregisterRunning(Behaviour* b) {
  for (int k = 0; k < 3; ++k) {
    int i = b->listIndex_[k];
    if (i >= 0) {
      // The slot is nulled rather than erased, so other behaviours' indices stay right and a
      // dispatch in progress does not skip its next entry.
      lists_[k][static_cast<size_t>(i)] = nullptr;
      b->listIndex_[k] = -1;
      listsDirty_[k] = true;
    }
  }
}

void Engine::compact() {
  for (int k = 0; k < 3; ++k) {
    if (!listsDirty_[k]) continue;
    auto& l = lists_[k];
    // Slides live entries down over the holes in order and corrects their indices: A, null, B
    // becomes A, B, with B's index going from 2 to 1. It must not run during a dispatch, which
    // would then lose its place.
    size_t w = 0;
    for (size_t r = 0; r < l.size(); ++r) {
      if (!l[r]) continue;
      l[w] = l[r];
      l[w]->listIndex_[k] = static_cast<int>(w);
      ++w;
    }
    l.resize(w);
    listsDirty_[k] = false;
  }
}

GameObject* Engine::objectById(uint64_t id) const {
  auto it = objects_.find(id);
  // A marked object counts as gone here, although it stays in the map until removal.
  return it == objects_.end() || it->second->destroyed_ ? nullptr : it->second.get();
}

void Engine::forEachObjectUntil(const std::function<bool(GameObject*)>& fn) const {
  std::function<bool(GameObject*)> walk = [&](GameObject* o) {
    // A destroyed object hides its whole subtree. The walk iterates the live child and root lists,
    // so fn must not create, re-parent or remove objects.
    if (o->destroyed_) return false;
    if (fn(o)) return true;
    for (auto* c : o->children_)
      if (walk(c)) return true;
    return false;
  };
  for (auto* r : roots_)
    if (walk(r)) return;
}

void Engine::forEachObject(const std::function<void(GameObject*)>& fn) const {
  forEachObjectUntil([&](GameObject* o) {
    fn(o);
    return false;
  });
}

GameObject* Engine::find(std::string_view name) const {
  GameObject* out = nullptr;
  forEachObjectUntil([&](GameObject* o) {
    if (o->activeInHierarchy_ && o->name_ == name) {
      out = o;
      return true;
    }
    return false;
  });
  return out;
}

GameObject* Engine::findAny(std::string_view name) const {
  GameObject* out = nullptr;
  forEachObjectUntil([&](GameObject* o) {
    if (o->name_ == name) {
      out = o;
      return true;
    }
    return false;
  });
  return out;
}

GameObject* Engine::findPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  GameObject* o = nullptr;
  // A first part such as #42 is looked up by id. For "#42/arm/hand" the slash is at 3, the id is
  // 42 and "arm/hand" is left for findDescendant. A lone # is treated as a name, and #4x finds
  // nothing.
  if (first.size() > 1 && first[0] == '#') {
    uint64_t id = 0;
    auto res = std::from_chars(first.data() + 1, first.data() + first.size(), id);
    if (res.ec != std::errc() || res.ptr != first.data() + first.size()) return nullptr;
    o = objectById(id);
  } else {
    o = findAny(first);
  }
  if (!o || slash == std::string_view::npos) return o;
  return o->findDescendant(path.substr(slash + 1));
}

Component* Engine::findComponentByTypeName(std::string_view typeName) const {
  Component* out = nullptr;
  forEachObjectUntil([&](GameObject* o) {
    if (!o->activeInHierarchy_) return false;
    for (auto& c : o->components_) {
      if (c->typeName() != typeName) continue;
      // Only behaviours can be disabled, so other components need just the right type name and an
      // active object.
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled_) continue;
      out = c.get();
      return true;
    }
    return false;
  });
  return out;
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(int index, std::string name, std::function<void(Engine&)> build) {
  scenes_[index] = SceneInfo{std::move(name), std::move(build)};
}

bool Engine::hasScene(int index) const { return scenes_.count(index) > 0; }

void Engine::loadScene(int index) {
  if (!hasScene(index)) {
    log::error("Scene " + std::to_string(index) + " couldn't be loaded because it is not registered");
    return;
  }
  // Only the last request counts: asking for two scenes in one frame loads the second.
  pendingScene_ = index;
}

void Engine::loadSceneNow(int index) {
  if (!hasScene(index)) {
    log::error("Scene " + std::to_string(index) + " couldn't be loaded because it is not registered");
    return;
  }
  pendingScene_ = index;
  performSceneLoad(index);
}

void Engine::performSceneLoad(int index) {
  for (auto* s : std::vector<System*>(systems_)) s->beforeSceneUnload();
  for (auto* r : std::vector<GameObject*>(roots_))
    if (!r->persistent_) markDestroyed(r);
  // The old scene's last hooks run here, before currentScene_ changes and before the new scene's
  // objects exist.
  removeDestroyed();
  compact();
  // A load asked for while the scene builds (or in its awake hooks) waits for
  // the end of the next frame instead of being lost.
  pendingScene_.reset();
  currentScene_ = index;
  // Keeps instantiate from waking objects during the build, so awake hooks run once the whole
  // scene is in place.
  loadingScene_ = true;
  const auto& info = scenes_.at(index);
  // A build that throws is logged and the load carries on with whatever it had made.
  guarded("building scene " + std::to_string(index), [&] { info.build(*this); });
  loadingScene_ = false;
  awakePending();
  for (auto* s : std::vector<System*>(systems_)) s->afterSceneLoad(index);
  if (prefs_) prefs_->persistIfDirty();
  // Copied because a listener may add or remove listeners while they are being called.
  auto listeners = sceneLoadedListeners_;
  for (auto& [h, fn] : listeners) fn(index);
}

int Engine::addSceneLoadedListener(std::function<void(int)> fn) {
  // Both listener maps draw from one counter, so a handle is unique across them and removeListener
  // can try both. Rising handles in an ordered map also give calls in the order of adding.
  int h = nextListener_++;
  sceneLoadedListeners_[h] = std::move(fn);
  return h;
}
int Engine::addEndOfFrameListener(std::function<void()> fn) {
  int h = nextListener_++;
  endOfFrameListeners_[h] = std::move(fn);
  return h;
}
void Engine::removeListener(int h) {
  sceneLoadedListeners_.erase(h);
  endOfFrameListeners_.erase(h);
}

// ---------------------------------------------------------------- systems

size_t Engine::nextSystemSlot() {
  // One counter for the process, so a system type has the same slot in every engine's cache;
  // atomic because engines may look up types on different threads.
  static std::atomic<size_t> next{0};
  return next++;
}

void Engine::addSystem(System* s) { addSystem(s, kSystemEveryHook); }
void Engine::addSystem(System* s, unsigned hooks) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) {
    systems_.push_back(s);
    systemHooks_.push_back(hooks);
    relistSystems();
  }
  // Misses are cached too. ownedSystem looks the type up before adding it, and without this
  // clearing the remembered null would hide the new system.
  systemCache_.clear();
}
void Engine::removeSystem(System* s) {
  auto it = std::find(systems_.begin(), systems_.end(), s);
  if (it != systems_.end()) {
    // Both vectors run in parallel, so the same position leaves each. The hooks go first, because
    // erasing from systems_ invalidates the iterator used to work out the position.
    systemHooks_.erase(systemHooks_.begin() + (it - systems_.begin()));
    systems_.erase(it);
    relistSystems();
  }
  systemCache_.clear();
}

void Engine::relistSystems() {
  static constexpr unsigned masks[4] = {kSystemFixedStep, kSystemUpdate, kSystemLateUpdate, kSystemDraw};
  for (int k = 0; k < 4; ++k) {
    hookedSystems_[k].clear();
    // A system with no per-frame hook lands in none of these lists, but it remains in systems_ and
    // still gets the scene callbacks.
    for (size_t i = 0; i < systems_.size(); ++i)
      if (systemHooks_[i] & masks[k]) hookedSystems_[k].push_back(systems_[i]);
  }
}

// ---------------------------------------------------------------- contacts

void Engine::dispatchContact(GameObject* receiver, const Contact& c, bool begin) {
  if (!receiver || receiver->destroyed_ || !receiver->activeInHierarchy_) return;
  const unsigned mask = begin ? kHookContactBegin : kHookContactEnd;
  for (size_t i = 0; i < receiver->components_.size(); ++i) {
    Component* comp = receiver->components_[i].get();
    // This flag is what makes the static_cast below valid, sparing a dynamic_cast per component
    // for each contact.
    if (!comp->isBehaviour_) continue;
    auto* b = static_cast<Behaviour*>(comp);
    if (!(b->hooks_ & mask) || !b->running_) continue;
    // The place is named only when a callback fails (as for the other hooks).
    try {
      if (begin)
        b->onContactBegin(c);
      else
        b->onContactEnd(c);
    } catch (...) {
      logCurrentError(where(b, begin ? "onContactBegin" : "onContactEnd"));
    }
  }
}

// ---------------------------------------------------------------- delayed calls and routines

void Engine::scheduleInvoke(Behaviour* b, const std::string& method, double delay, double repeat) {
  if (b->gameObject()->destroyed_) return;
  uint64_t id = ++seq_;
  invokes_.emplace(id, InvokeEntry{Ref<Behaviour>(b), method, repeat, false});
  // The queue holds only time and id; the call itself is in invokes_. A negative delay counts as
  // zero, and calls due at the same time run in the order of their ids.
  timedQueue_.push(Timed{time_.time + std::max(0.0, delay), id});
}

void Engine::cancelInvokes(Behaviour* b, const std::string* method) {
  // Entries are only flagged, since a priority queue cannot drop one from its middle; runDue
  // discards them when they fall due. A null method cancels every call of b.
  for (auto& [id, e] : invokes_)
    if (e.target.get() == b && (!method || e.method == *method)) e.cancelled = true;
}

bool Engine::hasInvoke(const Behaviour* b, const std::string& method) const {
  for (auto& [id, e] : invokes_)
    if (!e.cancelled && e.target.get() == b && e.method == method) return true;
  return false;
}

void Engine::scheduleRoutine(RoutineState* s, double delay, bool realtime) {
  uint64_t id = ++seq_;
  // Held weakly, so a pending wait does not keep a finished or dropped routine alive.
  routineWaits_.emplace(id, RoutineWait{s->weak_from_this(), realtime});
  if (realtime)
    realtimeQueue_.push(Timed{time_.unscaledTime + std::max(0.0, delay), id});
  else
    timedQueue_.push(Timed{time_.time + std::max(0.0, delay), id});
}

void Engine::scheduleRoutineNextFrame(RoutineState* s) { nextFrame_.push_back(s->weak_from_this()); }

void Engine::scheduleRoutineUntil(RoutineState* s, std::function<bool()> pred) {
  untilWaits_.emplace_back(s->weak_from_this(), std::move(pred));
}

void Engine::resumeRoutine(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->done || s->stopped || !s->handle) return;
  // One routine may resume another, so the previous one is remembered and put back afterwards.
  RoutineState* prev = currentRoutine();
  detail::setCurrentRoutine(s.get());
  s->running = true;
  s->handle.resume();
  s->running = false;
  detail::setCurrentRoutine(prev);
  Behaviour* owner = s->owner;
  if (s->error) {
    try {
      // Thrown again only so that logCurrentError, which needs an exception in flight, can report
      // it.
      std::rethrow_exception(s->error);
    } catch (...) {
      logCurrentError("routine " + (s->name.empty() ? "" : s->name + " ") + "of " +
                      (owner ? owner->typeName() + " on \"" + owner->gameObject()->name() + "\"" : std::string("?")));
    }
    s->error = nullptr;
    s->done = true;
  }
  if (s->done || s->stopped) {
    // The frame is destroyed after resume has returned, so a routine that stops itself is not torn
    // down while its code is running.
    s->destroyFrame();
    if (owner) std::erase(owner->routines_, s);
  }
}

void Engine::runDue() {
  // Scaled waits and delayed calls.
  while (!timedQueue_.empty() && timedQueue_.top().due <= time_.time + 1e-9) {
    Timed t = timedQueue_.top();
    timedQueue_.pop();
    if (auto it = invokes_.find(t.seq); it != invokes_.end()) {
      // A copy, because the entry may be erased just below and the handler may schedule calls that
      // rehash the map.
      InvokeEntry e = it->second;
      Behaviour* b = e.target.get();
      if (e.cancelled || !b || b->gameObject()->destroyed_) {
        invokes_.erase(it);
        continue;
      }
      if (e.repeat > 0) {
        // Counted from the due time, not from now, so repeats do not drift. A call due at 1.0 with
        // repeat 0.5, run at 1.2, is next due at 1.5; if the clock then reads 2.1, it runs for 1.5
        // and 2.0 in one pass.
        timedQueue_.push(Timed{t.due + e.repeat, t.seq});
      } else {
        invokes_.erase(it);
      }
      auto h = findHandler(b, e.method);
      if (!h || h->kind != HandlerKind::None) {
        log::error("Trying to Invoke method: " + b->typeName() + "." + e.method + " couldn't be called.");
        continue;
      }
      guarded(b->typeName() + "." + e.method + " on \"" + b->gameObject()->name() + "\"", [&] { h->none(); });
      continue;
    }
    if (auto it = routineWaits_.find(t.seq); it != routineWaits_.end()) {
      auto s = it->second.state.lock();
      routineWaits_.erase(it);
      if (s) resumeRoutine(s);
    }
  }
  while (!realtimeQueue_.empty() && realtimeQueue_.top().due <= time_.unscaledTime + 1e-9) {
    Timed t = realtimeQueue_.top();
    realtimeQueue_.pop();
    if (auto it = routineWaits_.find(t.seq); it != routineWaits_.end()) {
      auto s = it->second.state.lock();
      routineWaits_.erase(it);
      if (s) resumeRoutine(s);
    }
  }
  if (!nextFrame_.empty()) {
    // Moved out first, so a routine that waits for the next frame again joins a fresh list and is
    // not resumed twice in this walk.
    auto list = std::move(nextFrame_);
    nextFrame_.clear();
    for (auto& w : list)
      if (auto s = w.lock()) resumeRoutine(s);
  }
  if (!untilWaits_.empty()) {
    auto list = std::move(untilWaits_);
    untilWaits_.clear();
    for (auto& entry : list) {
      // Not a structured binding: clang 14 (the fuzz build) cannot capture one.
      auto& w = entry.first;
      auto& pred = entry.second;
      auto s = w.lock();
      if (!s || s->done || s->stopped) continue;
      // Stays false when the condition throws, so the error is logged and the condition is asked
      // again on the next pass.
      bool ready = false;
      guarded("a routine's wait condition", [&] { ready = pred(); });
      if (ready)
        resumeRoutine(s);
      else
        untilWaits_.emplace_back(w, std::move(pred));
    }
  }
}

// ---------------------------------------------------------------- the frame

void Engine::runStarts() {
  // A start hook may enable further behaviours, which are started in another round. The limit of
  // 64 rounds stops an endless chain; what is left waits for the next frame.
  for (int guard = 0; guard < 64 && !pendingStart_.empty(); ++guard) {
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto* b : list) {
      b->pendingStart_ = false;
      if (!b->running_ || b->started_ || b->gameObject()->destroyed_) continue;
      b->started_ = true;
      if (b->hooks_ & kHookStart) guarded(where(b, "start"), [&] { b->start(); });
      // Only now does it join the update lists, unless start disabled it or destroyed its object.
      if (b->running_ && !b->gameObject()->destroyed_) registerRunning(b);
    }
  }
}

template <class Fn>
void Engine::forEachSystem(const char* what, int hook, Fn&& fn) {
  // Over a copy, as a system may add or remove systems; the copy's room is kept.
  const auto& list = hookedSystems_[hook];
  if (list.empty()) return;
  systemsCopy_.assign(list.begin(), list.end());
  for (System* s : systemsCopy_) {
    try {
      fn(s);
    } catch (...) {
      logCurrentError(what);
    }
  }
}

void Engine::step(float dt) {
  makeCurrent();
  inFrame_ = true;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  awakePending();
  runStarts();

  // Fixed steps.
  time_.fixedAccumulator += time_.deltaTime;
  int steps = 0;
  const double fdt = time_.fixedDeltaTime;
  while (time_.fixedAccumulator + 1e-9 >= fdt && steps < time_.maxFixedStepsPerFrame) {
    // With a fixed step of 0.02 and a frame of 0.05 on an empty accumulator, two steps run and
    // 0.01 carries over to the next frame.
    time_.fixedAccumulator -= fdt;
    time_.fixedTime += fdt;
    ++steps;
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    // Code reading deltaTime inside a fixed step gets the step's length; the frame's value is put
    // back afterwards.
    time_.deltaTime = static_cast<float>(fdt);
    dispatch<&Behaviour::fixedUpdate>(lists_[1], "fixedUpdate");
    forEachSystem("a fixed step", 0, [&](System* s) { s->fixedStep(static_cast<float>(fdt)); });
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
  }
  // Drops the backlog when the cap was reached with more than a step left, so one slow frame does
  // not burden the following ones. With a cap of 5, steps of 0.02 and a frame of 0.3, 0.1 is
  // simulated and 0.2 discarded.
  if (steps == time_.maxFixedStepsPerFrame && time_.fixedAccumulator > fdt) time_.fixedAccumulator = 0.0;

  // Updates.
  dispatch<&Behaviour::update>(lists_[0], "update");
  forEachSystem("a system update", 1, [&](System* s) { s->update(time_.deltaTime); });

  runDue();

  dispatch<&Behaviour::lateUpdate>(lists_[2], "lateUpdate");
  forEachSystem("a system late update", 2, [&](System* s) { s->lateUpdate(time_.deltaTime); });
  forEachSystem("drawing", 3, [&](System* s) { s->draw(); });

  // Delayed destruction that fell due.
  if (!delayedDestroy_.empty()) {
    // Entries not yet due go back into the emptied list; those whose object has already gone are
    // dropped.
    auto list = std::move(delayedDestroy_);
    delayedDestroy_.clear();
    for (auto& [due, ref] : list) {
      if (!ref.alive()) continue;
      if (due <= time_.time + 1e-9)
        markDestroyed(ref.get());
      else
        delayedDestroy_.emplace_back(due, ref);
    }
  }
  // Before compact, because retiring behaviours leaves holes in the hook lists.
  removeDestroyed();
  compact();
  inFrame_ = false;

  if (pendingScene_) performSceneLoad(*pendingScene_);
  // A copy: listeners may add or remove listeners. Kept between frames so the
  // copy reuses its room.
  eofCopy_.assign(endOfFrameListeners_.begin(), endOfFrameListeners_.end());
  for (auto& [h, fn] : eofCopy_) fn();
}


void Engine::runFrames(int n, float dt) {
  for (int i = 0; i < n && !quitRequested_; ++i) step(dt);
}

void Engine::runSeconds(float seconds, float dt) {
  // The small margin absorbs rounding, so 0.5 seconds at 0.125 takes four frames, not five. dt
  // must be above zero, or only a quit request ends the loop.
  double end = time_.unscaledTime + seconds - 1e-9;
  while (time_.unscaledTime < end && !quitRequested_) step(dt);
}

// ---------------------------------------------------------------- removal

void Engine::removeDestroyed() {
  // Components first: they may belong to live objects.
  while (!componentDestroyQueue_.empty()) {
    // Removal hooks may destroy more components, so batches are taken until the queue stays empty.
    auto list = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : list) {
      Component* c = ref.get();
      if (!c) continue;
      GameObject* o = c->gameObject();
      auto it = std::find_if(o->components_.begin(), o->components_.end(), [&](auto& p) { return p.get() == c; });
      if (it == o->components_.end()) continue;
      if (auto* b = dynamic_cast<Behaviour*>(c)) retire(b);
      guarded("removing " + c->typeName(), [&] { c->onRemoved(); });
      // Searched again because the hooks above may have added or removed components, which
      // invalidates the iterator.
      it = std::find_if(o->components_.begin(), o->components_.end(), [&](auto& p) { return p.get() == c; });
      if (it != o->components_.end()) {
        o->components_.erase(it);
        o->found_.clear();
      }
    }
  }
  while (!destroyQueue_.empty()) {
    auto list = std::move(destroyQueue_);
    destroyQueue_.clear();
    // Ids rather than pointers: an object may already have been freed along with a parent handled
    // earlier.
    for (uint64_t id : list)
      if (auto it = objects_.find(id); it != objects_.end()) finalizeObject(it->second.get());
  }
}

void Engine::finalizeObject(GameObject* obj) {
  // Children go first, from a copy, since each one erases itself from this object's child list.
  for (auto* ch : std::vector<GameObject*>(obj->children_))
    if (objects_.count(ch->id())) finalizeObject(ch);
  // Every behaviour is retired before any onRemoved runs, so onDisable and onDestroy still find
  // the sibling components in place.
  for (size_t i = 0; i < obj->components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(obj->components_[i].get())) retire(b);
  for (auto& c : obj->components_) guarded("removing " + c->typeName(), [&] { c->onRemoved(); });
  if (obj->parent_)
    std::erase(obj->parent_->children_, obj);
  else
    std::erase(roots_, obj);
  std::erase(pendingAwake_, obj);
  obj->parent_ = nullptr;
  // Frees obj, so it has to come last.
  objects_.erase(obj->id());
}

}  // namespace eng
