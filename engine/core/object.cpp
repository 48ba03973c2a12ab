/*
 * Implements the object tree and the components on it: enabling and activation, routines,
 * transforms and calling handlers by name. Changes to active state, delayed calls and routine
 * resumption are handed to the engine through EngineCore, while the flags and lists stay here.
 * Transform setters store local values and mark world poses below as stale; refreshWorld rebuilds
 * a pose from the parent and clears the mark. Both sendMessage and bindHandler look a handler up
 * with findHandler and run it with callHandler inside Engine::guarded.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <charconv>

#include "engine/core/engine_internal.h"
#include "engine/core/log.h"

namespace eng {

// ---------------------------------------------------------------- Component

Component::~Component() = default;

// The name is worked out once and kept, cut after the last "::", so "game::ui::Panel" gives
// "Panel". Don't call it from a constructor: typeid there sees only the class being built, and
// that shorter type's name would stay cached.
const std::string& Component::typeName() const {
  if (typeName_.empty()) {
    std::string full = demangledTypeName(typeid(*this));
    auto pos = full.rfind("::");
    typeName_ = pos == std::string::npos ? full : full.substr(pos + 2);
  }
  return typeName_;
}

// ---------------------------------------------------------------- Behaviour

Behaviour::~Behaviour() {
  // A routine that is executing right now can't have its frame destroyed under it, so it is only
  // marked stopped.
  for (auto& r : routines_) {
    r->stopped = true;
    if (!r->running) r->destroyFrame();
  }
}

void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  GameObject* o = gameObject();
  // On an object that is not initialized, destroyed or inactive only the flag changes; the engine
  // is not told.
  if (!o || !o->initialized_ || o->destroyed_ || !o->activeInHierarchy_) return;
  internal::EngineCore::behaviourEnabledChanged(o->engine(), this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy() && !gameObject()->destroyed();
}

void Behaviour::invoke(const std::string& method, float delay) {
  // A repeat of -1.0 marks a call that does not repeat; invokeRepeating passes the same for a
  // repeat of zero or less.
  internal::EngineCore::scheduleInvoke(engine(), this, method, delay, -1.0);
}
void Behaviour::invokeRepeating(const std::string& method, float delay, float repeat) {
  internal::EngineCore::scheduleInvoke(engine(), this, method, delay, repeat > 0 ? repeat : -1.0);
}
void Behaviour::cancelInvoke() { internal::EngineCore::cancelInvokes(engine(), this, nullptr); }
void Behaviour::cancelInvoke(const std::string& method) { internal::EngineCore::cancelInvokes(engine(), this, &method); }
bool Behaviour::isInvoking(const std::string& method) const {
  return internal::EngineCore::hasInvoke(engine(), this, method);
}

// Takes the state out of the routine, lists it here and has the engine resume it before returning.
// An empty routine gives an empty handle with no message; a missing, destroyed or inactive object
// gives one with an error logged. An object not yet initialized is accepted even when inactive.
RoutineHandle Behaviour::startRoutine(Routine routine, std::string name) {
  auto state = routine.release();
  if (!state) return {};
  GameObject* o = gameObject();
  if (!o || o->destroyed() || (o->initialized_ && !o->activeInHierarchy())) {
    log::error("Routine " + (name.empty() ? std::string("") : "'" + name + "' ") + "couldn't be started because \"" +
               (o ? o->name() : std::string("?")) + "\" is inactive");
    return {};
  }
  state->owner = this;
  state->name = std::move(name);
  // Listed before the resume, so the routine's own body can already find itself through
  // stopRoutine or stopAllRoutines.
  routines_.push_back(state);
  RoutineHandle h{state};
  internal::EngineCore::resumeRoutine(engine(), state);
  return h;
}

void Behaviour::stopRoutine(const RoutineHandle& handle) {
  auto s = handle.state.lock();
  // Handles of finished or foreign routines are ignored.
  if (!s || s->owner != this) return;
  s->stopped = true;
  if (!s->running) s->destroyFrame();
  // A routine that stops itself is still running here, so it stays listed, marked stopped, and
  // runningRoutines no longer counts it.
  std::erase_if(routines_, [&](auto& r) { return r == s && !s->running; });
}

void Behaviour::stopAllRoutines() {
  // Destroying a frame runs the destructors of its locals, which may change routines_, so the loop
  // goes over a copy.
  auto list = routines_;
  for (auto& r : list) {
    r->stopped = true;
    if (!r->running) r->destroyFrame();
  }
  std::erase_if(routines_, [](auto& r) { return !r->running; });
}

size_t Behaviour::runningRoutines() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r->done && !r->stopped) ++n;
  return n;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (!initialized_ || destroyed_) return;
  // Active in the hierarchy means active itself and under an active parent. Switching on a child
  // of an inactive parent therefore changes only activeSelf_, and the engine hears nothing.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  bool now = on && parentActive;
  if (now != activeInHierarchy_) internal::EngineCore::onActivationChanged(*engine_, this, now);
}

GameObject* GameObject::child(size_t index) const {
  if (index >= children_.size())
    throw IndexOutOfRange("IndexOutOfRange: child " + std::to_string(index) + " of \"" + name_ + "\", which has " +
                          std::to_string(children_.size()));
  return children_[index];
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name && !c->destroyed_) return c;
  return nullptr;
}

// Walks down one name per slash: "arm/hand" finds child "arm", then "hand" below it. An empty path
// returns this object, and a trailing slash is ignored. Each step uses findChild, so destroyed
// children are passed over and the first match in child order wins, with no going back to try a
// later child of the same name.
GameObject* GameObject::findDescendant(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    cur = cur->findChild(part);
    if (!cur) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Moves the object between its parent's children, or the engine's roots, and the new place, always
// at the end of the row. With keepWorld the local values are recomputed to hold the world pose;
// without it they stay and the world pose follows the new parent.
void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  // The walk starts at the new parent itself, so making an object its own parent is refused too; a
  // loop would make root() run forever.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) {
      log::error("setParent: \"" + name_ + "\" cannot become a child of its own descendant");
      return;
    }
  // The world pose must be read before the links change, as it depends on the old parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  auto& roots = engine_->roots_;
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    std::erase(roots, this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // The flag is taken from the new top object; on becoming a root the object keeps the one it
    // had.
    persistent_ = parent_->root()->persistent_;
  } else {
    roots.push_back(this);
  }
  if (keepWorld) {
    setPositionAndRotation(wp, wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // World scale 6 under a parent of scale 2 gives local 3. An axis where the parent's scale is
    // zero can't be divided, so it takes the world value itself.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  markTransformDirty();
  if (initialized_ && !destroyed_) {
    // The new parent may be active where the old one was not, or the reverse.
    bool now = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
    if (now != activeInHierarchy_) internal::EngineCore::onActivationChanged(*engine_, this, now);
  }
}

void GameObject::markTransformDirty() {
  // Raised before the early return below, so a change counts even when the pose is already stale.
  ++transformVersion_;
  // A top-level object keeps no world pose: its children are marked, however it stands.
  if (parent_) {
    if (worldDirty_) return;  // and so is everything below it
    worldDirty_ = true;
  }
  markChildrenDirty();
}

void GameObject::markChildrenDirty() {
  for (GameObject* ch : children_)
    if (!ch->worldDirty_) {
      ch->worldDirty_ = true;
      ch->markChildrenDirty();
    }
}

// Needs a parent. Scales multiply axis by axis, so skew from a rotated child under an unevenly
// scaled parent is not represented.
void GameObject::refreshWorld() const {
  worldRotation_ = parent_->rotation() * localRotation_;
  worldScale_ = parent_->lossyScale() * localScale_;
  worldPosition_ = parent_->transformPoint(localPosition_);
  worldDirty_ = false;
}

// Sums the counters up to the root, so moving an ancestor shows here without touching this object:
// own 3 under a parent at 5 gives 8, and 9 once the parent moves.
uint64_t GameObject::transformVersion() const {
  uint64_t v = 0;
  for (const GameObject* o = this; o; o = o->parent_) v += o->transformVersion_;
  return v;
}

void GameObject::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markTransformDirty();
}
void GameObject::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  markTransformDirty();
}
void GameObject::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markTransformDirty();
}

Vec3 GameObject::transformPoint(const Vec3& local) const { return position() + rotation() * (lossyScale() * local); }

// Undoes transformPoint in reverse order: position, rotation, then scale. With position x 10,
// scale 2 and no rotation, local x 1 maps to 12, and 12 comes back as (12 - 10) / 2 = 1. An axis
// of zero scale has no inverse and gives 0.
Vec3 GameObject::inverseTransformPoint(const Vec3& world) const {
  Vec3 s = lossyScale();
  Vec3 d = glm::inverse(rotation()) * (world - position());
  return Vec3(s.x != 0 ? d.x / s.x : 0.f, s.y != 0 ? d.y / s.y : 0.f, s.z != 0 ? d.z / s.z : 0.f);
}

void GameObject::setPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
  markTransformDirty();
}

void GameObject::setRotation(const Quat& world) {
  // Normalizing keeps rounding errors from building up over repeated products.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
  markTransformDirty();
}

void GameObject::setPositionAndRotation(const Vec3& world, const Quat& rot) {
  // As setPosition then setRotation (the parent's pose does not move between
  // them), with one round of marking the children.
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * rot : rot);
  markTransformDirty();
}

void GameObject::attach(std::unique_ptr<Component> c, unsigned hooks) {
  c->owner_ = this;
  // Taken before the move below, which leaves c empty.
  Component* raw = c.get();
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    b->hooks_ = hooks;
    raw->isBehaviour_ = true;
  }
  components_.push_back(std::move(c));
  found_.clear();
  // On a live object a new component comes to life at once.
  if (initialized_ && !destroyed_ && activeInHierarchy_) internal::EngineCore::activate(*engine_, raw);
}

void GameObject::destroyComponent(Component* c) { engine_->destroy(c); }

// Calls the handler on every component that has one and returns how many were called. None at all
// logs an error.
int GameObject::sendMessage(const std::string& method, const HandlerArg& arg) {
  int ran = 0;
  // Handlers may add or destroy components, so the loop uses references taken beforehand:
  // destroyed ones are skipped, and added ones don't get this message.
  std::vector<Ref<Component>> comps;
  for (auto& c : components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c) continue;
    auto h = findHandler(c, method);
    if (!h) continue;
    ++ran;
    Engine::guarded(c->typeName() + "." + method + " on \"" + name_ + "\"", [&] { callHandler(*h, arg); });
  }
  if (ran == 0) log::error("SendMessage " + method + " has no receiver on \"" + name_ + "\"");
  return ran;
}

// ---------------------------------------------------------------- handlers

std::optional<Handler> findHandler(Component* c, std::string_view name) {
  Publisher p(Publisher::Mode::FindHandler, name);
  c->publish(p);
  return p.found();
}

namespace {
// Accepts a whole decimal integer with spaces or tabs around it: " +12 " gives 12. Empty text,
// "12a" and values beyond 32 bits such as 3000000000 throw ScriptError.
int parseInt(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  // from_chars does not accept a leading plus.
  if (first < last && *first == '+') ++first;
  int v = 0;
  auto res = std::from_chars(first, last, v);
  // Stopping short of the end means something other than digits followed the number.
  if (first == last || res.ec != std::errc() || res.ptr != last)
    throw ScriptError("argument \"" + text + "\" is not a 32-bit integer");
  return v;
}
}  // namespace

// Converts the argument to what the handler takes. Text gets an int as digits, so 7 becomes "7",
// and an object as its name; Int parses text; Object treats text as a path. What has no conversion
// becomes empty text, 0 or null, while unparsable numbers and paths that find nothing throw
// ScriptError.
void callHandler(const Handler& h, const HandlerArg& arg) {
  switch (h.kind) {
    case HandlerKind::None: h.none(); return;
    case HandlerKind::Text:
      if (auto* s = std::get_if<std::string>(&arg)) {
        h.text(*s);
      } else if (auto* i = std::get_if<int>(&arg)) {
        h.text(std::to_string(*i));
      } else if (auto* o = std::get_if<Ref<GameObject>>(&arg)) {
        h.text(o->alive() ? o->get()->name() : "");
      } else {
        h.text("");
      }
      return;
    case HandlerKind::Int:
      if (auto* i = std::get_if<int>(&arg)) {
        h.integer(*i);
      } else if (auto* s = std::get_if<std::string>(&arg)) {
        h.integer(parseInt(*s));
      } else {
        h.integer(0);
      }
      return;
    case HandlerKind::Object:
      if (auto* o = std::get_if<Ref<GameObject>>(&arg)) {
        h.object(o->get());
      } else if (auto* s = std::get_if<std::string>(&arg)) {
        GameObject* found = Engine::current().findPath(*s);
        if (!found) throw ScriptError("no object at \"" + *s + "\"");
        h.object(found);
      } else {
        h.object(nullptr);
      }
      return;
  }
}

// The handler is looked up at each call, not when bound, so the target may die or gain components
// in between. Only the first component with the handler runs, where sendMessage runs them all.
std::function<void()> bindHandler(Ref<GameObject> target, std::string method, HandlerArg arg) {
  return [target, method, arg] {
    GameObject* o = target.get();
    if (!o) {
      log::error("MissingReference: the target of a binding to " + method + " has been destroyed");
      return;
    }
    for (auto& c : o->components()) {
      auto h = findHandler(c.get(), method);
      if (!h) continue;
      Engine::guarded(c->typeName() + "." + method + " on \"" + o->name() + "\"", [&] { callHandler(*h, arg); });
      // Leaving at once also matters because the handler may have changed the component list this
      // loop walks.
      return;
    }
    log::error("no handler " + method + " on \"" + o->name() + "\"");
  };
}

// As above, but tied to one component: others on the same object are not tried.
std::function<void()> bindHandler(Ref<Component> target, std::string method, HandlerArg arg) {
  return [target, method, arg] {
    Component* c = target.get();
    if (!c) {
      log::error("MissingReference: the target of a binding to " + method + " has been destroyed");
      return;
    }
    auto h = findHandler(c, method);
    if (!h) {
      log::error("no handler " + method + " on " + c->typeName());
      return;
    }
    Engine::guarded(c->typeName() + "." + method + " on \"" + c->gameObject()->name() + "\"",
                    [&] { callHandler(*h, arg); });
  };
}

}  // namespace eng
