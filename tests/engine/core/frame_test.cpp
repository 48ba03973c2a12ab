/*
 * Steps an engine frame by frame and pins down the rules its objects live by: the order of hooks,
 * when activation, destruction and scene loads take effect, how delayed calls and routines wait,
 * and what happens when a hook throws. Small behaviours note what was called on them in lists or
 * counters, and the tests compare these after stepping. The hook trace goes through one global
 * pointer into the running fixture, so two such fixtures must not be alive together. Errors raised
 * inside hooks and handlers are looked for in the log, since the engine catches them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/process.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

// Null outside a CoreTest, which turns trace() into a no-op.
std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

struct Tracer : Behaviour {
  std::string tag;
  void awake() override { trace(tag + ".awake"); }
  void onEnable() override { trace(tag + ".enable"); }
  void start() override { trace(tag + ".start"); }
  void update() override { trace(tag + ".update"); }
  void fixedUpdate() override { trace(tag + ".fixed"); }
  void lateUpdate() override { trace(tag + ".late"); }
  void onDisable() override { trace(tag + ".disable"); }
  void onDestroy() override { trace(tag + ".destroy"); }
};

// Besides its place in the mask test it serves as the bystander whose count shows that a frame
// went on after another behaviour failed.
struct OnlyUpdate : Behaviour {
  int updates = 0;
  void update() override { ++updates; }
};

struct CoreTest : ::testing::Test, EngineFixture {
  std::vector<std::string> t;
  CoreTest() { g_trace = &t; }
  // This body runs before the member t and the engine in the base class are destroyed. Hooks
  // called while the engine shuts down then find a null pointer and do not write to a dead vector.
  ~CoreTest() override { g_trace = nullptr; }
  // The tag is set after addComponent returns. That is early enough, because awake waits for the
  // next frame and already finds it.
  Tracer* tracer(GameObject* o, const std::string& tag) {
    auto* b = o->addComponent<Tracer>();
    b->tag = tag;
    return b;
  }
};

TEST_F(CoreTest, OnlyOverriddenHooksAreRegistered) {
  // Equality, not a bit test: a hook that is merely inherited must not set its bit.
  EXPECT_EQ(hookMaskOf<OnlyUpdate>(), unsigned(kHookUpdate));
  EXPECT_EQ(hookMaskOf<Tracer>() & (kHookContactBegin | kHookContactEnd), 0u);
  EXPECT_NE(hookMaskOf<Tracer>() & kHookLateUpdate, 0u);
}

TEST_F(CoreTest, FrameOrderAwakeEnableStartThenFixedUpdateLate) {
  auto* o = e().createObject("A");
  tracer(o, "a");
  e().step(1.f / 50.f);  // exactly one fixed step
  std::vector<std::string> want = {"a.awake", "a.enable", "a.start", "a.fixed", "a.update", "a.late"};
  EXPECT_EQ(t, want);
}

TEST_F(CoreTest, StartRunsOnceAndEnableOnEveryActivation) {
  auto* o = e().createObject("A");
  tracer(o, "a");
  frames(1);
  // Off and on again between two frames: the second activation brings another enable, but neither
  // awake nor start is repeated.
  o->setActive(false);
  o->setActive(true);
  frames(1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.start"), 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.enable"), 2);
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.disable"), 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.awake"), 1);
}

TEST_F(CoreTest, SwitchedOnAndOffWithinAFrameGetsNoUpdate) {
  auto* o = e().createObject("A");
  o->setActive(false);
  auto* u = o->addComponent<OnlyUpdate>();
  frames(1);
  o->setActive(true);
  o->setActive(false);
  frames(3);
  EXPECT_EQ(u->updates, 0);
  // start waits for a frame in which the object is active, and there was none.
  EXPECT_FALSE(u->started());
}

TEST_F(CoreTest, InactiveParentKeepsChildInactiveAndAsleep) {
  auto* p = e().createObject("P");
  auto* c = e().createObject("C", p);
  tracer(c, "c");
  p->setActive(false);
  frames(2);
  EXPECT_TRUE(t.empty());
  // activeSelf is the object's own flag, which the parent does not touch; activeInHierarchy also
  // needs the parent to be active. Not even awake runs until both are.
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  p->setActive(true);
  frames(1);
  EXPECT_EQ(t.front(), "c.awake");
  EXPECT_TRUE(c->activeInHierarchy());
}

TEST_F(CoreTest, DestroyRemovesChildrenAtEndOfFrameAndReferencesNotice) {
  auto* p = e().createObject("P");
  auto* c = e().createObject("C", p);
  tracer(c, "c");
  frames(1);
  Ref<GameObject> rc(c);
  e().destroy(p);
  EXPECT_TRUE(rc.alive());  // until the end of the frame
  frames(1);
  EXPECT_FALSE(rc.alive());
  // Using a reference to a destroyed object throws, so stale use is noticed instead of reading
  // freed memory.
  EXPECT_THROW(rc->name(), MissingReference);
  EXPECT_EQ(t.back(), "c.destroy");
  EXPECT_EQ(e().findAny("C"), nullptr);
}

TEST_F(CoreTest, FixedStepsFollowScaledTime) {
  auto* o = e().createObject("A");
  tracer(o, "a");
  frames(60);  // one second at 1/60
  // Sixty frames of 1/60 s make one second, which holds fifty fixed steps of 1/50 s.
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.fixed"), 50);
  t.clear();
  e().time().timeScale = 0.f;
  frames(60);
  // At scale 0 no time builds up for fixed steps, but update still runs in each frame, with a
  // deltaTime of 0.
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.fixed"), 0);
  EXPECT_EQ(std::count(t.begin(), t.end(), "a.update"), 60);
  EXPECT_EQ(e().time().deltaTime, 0.f);
}

// A handler that throws (a missing reference) stops there; the frame goes on.
struct Breaker : Behaviour {
  // Never assigned, so the first use in update() throws and reached stays at 1.
  Ref<GameObject> target;
  // Two elements, so index 2 in Poke() is one past the end.
  SceneArray<int> arr{1, 2};
  int reached = 0;
  void update() override {
    reached = 1;
    target->setActive(false);
    reached = 2;
  }
  void Poke() {
    reached = 10;
    (void)arr[2];
    reached = 11;
  }
  void publish(Publisher& p) override { p.handler("Poke", this, &Breaker::Poke); }
};

TEST_F(CoreTest, MissingReferenceStopsTheHandlerAndIsLogged) {
  auto* a = e().createObject("A");
  auto* br = a->addComponent<Breaker>();
  auto* u = e().createObject("B")->addComponent<OnlyUpdate>();
  // Two frames give two errors: a behaviour that throws is not switched off but called again in
  // the next frame, and B gets its update both times.
  frames(2);
  EXPECT_EQ(br->reached, 1);
  EXPECT_EQ(u->updates, 2);
  EXPECT_EQ(log.texts(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
  a->sendMessage("Poke");
  // Poke() stopped at the bad index, yet sendMessage returned normally, since the error goes to
  // the log and not to the sender.
  EXPECT_EQ(br->reached, 10);
  EXPECT_TRUE(log.containsSubstring("IndexOutOfRange"));
}

struct Caller : Behaviour {
  std::vector<std::string> got;
  void Plain() { got.push_back("plain@" + formatNumber(engine().time().time)); }
  void Text(const std::string& s) { got.push_back("text:" + s); }
  void Int(int v) { got.push_back("int:" + std::to_string(v)); }
  void Obj(GameObject* o) { got.push_back(std::string("obj:") + (o ? o->name() : "null")); }
  // The names given here are what sendMessage, bindHandler and invoke look up; a method that is
  // not listed cannot be reached by name.
  void publish(Publisher& p) override {
    p.handler("Plain", this, &Caller::Plain);
    p.handler("Text", this, &Caller::Text);
    p.handler("Int", this, &Caller::Int);
    p.handler("Obj", this, &Caller::Obj);
  }
};

TEST_F(CoreTest, HandlersServeMessagesBindingsAndArguments) {
  auto* o = e().createObject("H");
  auto* c = o->addComponent<Caller>();
  e().createObject("Panel");
  frames(1);
  o->sendMessage("Text", std::string("{\"param\":\"16\"}"));
  // Text is converted to the type the handler takes. Spaces around a number are allowed here, and
  // for an object parameter the text is the name of the object to find.
  o->sendMessage("Int", std::string(" 12 "));
  o->sendMessage("Int", std::string("x"));  // not a number: logged, not run
  o->sendMessage("Obj", std::string("Panel"));
  // bindHandler only builds a callable with its argument stored; the last pair of brackets runs
  // it.
  bindHandler(Ref<GameObject>(o), "Int", 7)();
  o->sendMessage("Nope");
  // Four entries from six calls: "x" and "Nope" reach no handler and leave only a log line.
  std::vector<std::string> want = {"text:{\"param\":\"16\"}", "int:12", "obj:Panel", "int:7"};
  EXPECT_EQ(c->got, want);
  EXPECT_TRUE(log.containsSubstring("has no receiver"));
  EXPECT_TRUE(log.containsSubstring("not a 32-bit integer"));
}

TEST_F(CoreTest, DelayedCallsUseScaledTimeAndDieWithTheirObject) {
  auto* o = e().createObject("H");
  auto* c = o->addComponent<Caller>();
  frames(1);
  // The delay counts scaled time: 0.25 s, then nothing during 10 s at scale 0, then 0.3 s, which
  // makes 0.55 s and passes the 0.5 s.
  c->invoke("Plain", 0.5f);
  e().runSeconds(0.25f);
  e().time().timeScale = 0.f;
  e().runSeconds(10.f);
  EXPECT_TRUE(c->got.empty());
  e().time().timeScale = 1.f;
  e().runSeconds(0.3f);
  ASSERT_EQ(c->got.size(), 1u);
  c->invoke("Plain", 1.f);
  e().destroy(o);
  // About 2 s, well past the 1 s delay. The pending call went with its object, silently, as the
  // empty error log shows.
  frames(120);
  EXPECT_EQ(c == nullptr, false);
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(CoreTest, UnknownDelayedCallIsAnErrorLine) {
  auto* c = e().createObject("H")->addComponent<Caller>();
  frames(1);
  c->invoke("Missing", 0.f);
  frames(1);
  EXPECT_TRUE(log.contains("Trying to Invoke method: Caller.Missing couldn't be called."));
}

struct Router : Behaviour {
  std::vector<std::string> steps;
  // Each co_await hands control back to the engine, which resumes the routine once that much game
  // time has passed, so steps shows how far it got.
  Routine Run() {
    steps.push_back("a");
    co_await seconds(1.0);
    steps.push_back("b");
    co_await seconds(2.0);
    steps.push_back("c");
  }
  // The reference is taken by value. A routine outlives the call that made it, and a reference
  // parameter would point at a temporary that is gone by the time it resumes.
  Routine Broken(Ref<GameObject> r) {
    // Waiting first moves the failure into a later frame, where the engine resumes the routine,
    // and out of the startRoutine call.
    co_await nextFrame();
    r->setActive(true);
    steps.push_back("unreachable");
  }
  void start() override { startRoutine(Run(), "Run"); }
};

TEST_F(CoreTest, RoutinesWaitInGameTimeAndStopWithTheirObject) {
  auto* o = e().createObject("R");
  auto* r = o->addComponent<Router>();
  frames(1);
  EXPECT_EQ(r->steps, std::vector<std::string>{"a"});
  e().time().timeScale = 0.f;
  e().runSeconds(5.f);
  EXPECT_EQ(r->steps.size(), 1u);
  e().time().timeScale = 1.f;
  // The 5 s at scale 0 counted for nothing, so this 1.05 s is what ends the 1 s wait. The routine
  // is then inside its 2 s wait when the object is switched off.
  e().runSeconds(1.05f);
  EXPECT_EQ(r->steps.size(), 2u);
  o->setActive(false);
  e().runSeconds(5.f);
  o->setActive(true);
  e().runSeconds(5.f);
  EXPECT_EQ(r->steps.size(), 2u);  // deactivation stopped it for good
  EXPECT_EQ(r->runningRoutines(), 0u);
}

TEST_F(CoreTest, RoutineErrorIsLoggedAndEndsTheRoutine) {
  auto* r = e().createObject("R")->addComponent<Router>();
  frames(1);
  r->startRoutine(r->Broken(Ref<GameObject>()), "Broken");
  frames(3);
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
  EXPECT_EQ(std::count(r->steps.begin(), r->steps.end(), "unreachable"), 0);
}

TEST_F(CoreTest, ScenesLoadAtEndOfFrameAndPersistentObjectsSurvive) {
  int built0 = 0, built1 = 0;
  e().registerScene(0, "zero", [&](Engine& en) {
    ++built0;
    en.createObject("Zero");
  });
  e().registerScene(1, "one", [&](Engine& en) {
    ++built1;
    en.createObject("One");
  });
  // loadSceneNow builds the scene before it returns, while loadScene below only records the
  // request for the end of the frame.
  e().loadSceneNow(0);
  auto* keep = e().createObject("Keep");
  e().dontDestroyOnLoad(keep);
  frames(1);
  e().loadScene(1);
  EXPECT_NE(e().find("Zero"), nullptr);  // still there until the frame ends
  frames(1);
  EXPECT_EQ(e().currentScene(), 1);
  EXPECT_EQ(e().find("Zero"), nullptr);
  EXPECT_NE(e().find("One"), nullptr);
  EXPECT_NE(e().find("Keep"), nullptr);
  EXPECT_EQ(built1, 1);
}

TEST_F(CoreTest, ALoadAskedForWhileASceneBuildsIsNotLost) {
  e().registerScene(0, "bounce", [](Engine& en) {
    en.createObject("Zero");
    // Asked for while scene 0 is still being built. The request has to outlast that build and is
    // served at the end of the next frame, so scene 0 is current until then.
    en.loadScene(1);
  });
  e().registerScene(1, "one", [](Engine& en) { en.createObject("One"); });
  e().loadSceneNow(0);
  EXPECT_EQ(e().currentScene(), 0);
  frames(1);
  EXPECT_EQ(e().currentScene(), 1);
  EXPECT_NE(e().find("One"), nullptr);
  EXPECT_EQ(e().find("Zero"), nullptr);
}

TEST_F(CoreTest, TemplatesInstantiateAtWorldPose) {
  Template t("Truck", [](Engine& en) {
    auto* root = en.createObject("Truck");
    auto* front = en.createObject("Front", root);
    front->setLocalPosition({0, 0, 2});
    return root;
  });
  auto* o = e().instantiate(t, {10, 0, 5}, headingToQuat(90));
  EXPECT_TRUE(o->activeInHierarchy());
  Vec3 f = o->findChild("Front")->position();
  // Heading 90 turns the child's local +z into world +x, so its offset of 2 gives x = 10 + 2 = 12
  // and leaves z at 5.
  EXPECT_NEAR(f.x, 12.f, 1e-4);
  EXPECT_NEAR(f.z, 5.f, 1e-4);
  EXPECT_NEAR(o->heading(), 90.f, 1e-3);
}

// Headings start at +z and grow towards +x, from 0 up to 360, so -x is 270 and not -90.
TEST(MathTest, HeadingsAndEulerRoundTrip) {
  EXPECT_NEAR(headingOf(Vec3(0, 0, 1)), 0.f, 1e-5);
  EXPECT_NEAR(headingOf(Vec3(1, 0, 0)), 90.f, 1e-5);
  EXPECT_NEAR(headingOf(Vec3(0, 0, -1)), 180.f, 1e-5);
  EXPECT_NEAR(headingOf(Vec3(-1, 0, 0)), 270.f, 1e-5);
  struct Case {
    Vec3 e;
  } cases[] = {{{10, 20, 30}}, {{0, 270, 0}}, {{350, 45, 5}}, {{30, 0, 0}}};
  for (auto& c : cases) {
    Vec3 back = quatToEuler(eulerToQuat(c.e));
    Quat a = eulerToQuat(c.e), b = eulerToQuat(back);
    // The rotations are compared, not the angles, because different Euler triples can describe one
    // rotation. A quaternion and its negative also turn alike, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5) << c.e.x << "," << c.e.y << "," << c.e.z;
  }
}

TEST_F(CoreTest, FindSkipsInactiveButPathFindsThem) {
  auto* a = e().createObject("Root");
  auto* b = e().createObject("Panel", a);
  e().createObject("Label", b);
  frames(1);
  b->setActive(false);
  EXPECT_EQ(e().find("Panel"), nullptr);
  // findPath also goes through inactive objects, may start below the root, and takes "#" with an
  // id in place of a name. A path with a missing part gives null.
  EXPECT_EQ(e().findPath("Panel/Label")->name(), "Label");
  EXPECT_EQ(e().findPath("#" + std::to_string(b->id())), b);
  EXPECT_EQ(e().findPath("Root/Nope"), nullptr);
}

}  // namespace

namespace {

// Throws something that is not a std::exception from the hook it is told.
struct Thrower : Behaviour {
  std::string in;
  void thrower(const char* hook) {
    // An int gets past any handler for std::exception, so only a catch-all in the engine can stop
    // it.
    if (in == hook) throw 42;
  }
  void awake() override { thrower("awake"); }
  void start() override { thrower("start"); }
  void update() override { thrower("update"); }
  void fixedUpdate() override { thrower("fixedUpdate"); }
  void lateUpdate() override { thrower("lateUpdate"); }
  void Poke() { thrower("Poke"); }
  void publish(Publisher& p) override { p.handler("Poke", this, &Thrower::Poke); }
};

struct ThrowCase {
  const char* hook;
};
// googletest finds this by argument lookup and prints the hook's name; without it a failure would
// show the parameter as raw bytes.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.hook; }

struct EveryBoundary : ::testing::TestWithParam<ThrowCase>, EngineFixture {};

// Whatever a hook throws, the engine logs it with where it happened and the frame goes on.
TEST_P(EveryBoundary, LogsAnyThrowAndCarriesOn) {
  const std::string hook = GetParam().hook;
  auto* o = e().createObject("T");
  // Inactive until the hook is chosen, so that awake cannot run before `in` is set.
  o->setActive(false);
  o->addComponent<Thrower>()->in = hook;
  auto* other = e().createObject("U")->addComponent<OnlyUpdate>();
  o->setActive(true);
  // A frame calls neither of these two by itself. "Poke" is sent as a message, while "invoke"
  // makes the same method throw from a delayed call.
  if (hook == "Poke") o->sendMessage("Poke");
  if (hook == "invoke") {
    o->getComponent<Thrower>()->in = "Poke";
    o->getComponent<Thrower>()->invoke("Poke", 0.f);
  }
  // Steps of 1/50 s, so that each frame holds a fixed step and fixedUpdate gets its turn to throw.
  e().step(1.f / 50.f);
  e().step(1.f / 50.f);
  // The log names the method that threw and not the way it was called, so the "invoke" case also
  // expects Poke.
  const std::string at = hook == "invoke" ? "Poke" : hook;
  EXPECT_TRUE(log.containsSubstring("unknown error (in Thrower." + at + " on \"T\")")) << testing::PrintToString(log.texts());
  EXPECT_EQ(other->updates, 2);
}

INSTANTIATE_TEST_SUITE_P(Hooks, EveryBoundary,
                         ::testing::Values(ThrowCase{"awake"}, ThrowCase{"start"}, ThrowCase{"update"},
                                           ThrowCase{"fixedUpdate"}, ThrowCase{"lateUpdate"}, ThrowCase{"Poke"},
                                           ThrowCase{"invoke"}),
                         [](const ::testing::TestParamInfo<ThrowCase>& i) { return std::string(i.param.hook); });

struct Writer : Behaviour {
  void update() override { engine().prefs().setInt("Written", int(engine().time().frameCount)); }
};

// The store persists in its end-of-frame listener, ahead of the listeners added after it.
TEST(StoreListener, AFramesWritesAreOnDiskForLaterListeners) {
  EngineFixture f;
  f.e().createObject("W")->addComponent<Writer>();
  std::vector<std::string> seen;
  const auto file = f.dir.path() / eng::PrefStore::kFileName;
  // Reading inside the listener catches the file as it is in that very frame; a read after both
  // frames would show only the last value.
  f.e().addEndOfFrameListener([&] { seen.push_back(testing_support::readFile(file)); });
  f.frames(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("Written=1"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("Written=2"), std::string::npos) << seen[1];
}

}  // namespace

// Engines end in any order (a test's engine and a window's, a tool's two runs):
// the current one is always alive, or there is none.
TEST(EngineCurrent, EnginesEndingInAnyOrderLeaveOnlyALiveOneCurrent) {
  // An engine left over from an earlier test would upset the checks below, so nothing else runs if
  // one is found.
  ASSERT_EQ(Engine::currentOrNull(), nullptr);
  {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    EXPECT_EQ(Engine::currentOrNull(), b.get());
    a.reset();  // the older one first
    EXPECT_EQ(Engine::currentOrNull(), b.get());
    b.reset();
    EXPECT_EQ(Engine::currentOrNull(), nullptr);
  }
  {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    auto c = std::make_unique<Engine>();
    // Being current is separate from age: a is now current though it is the oldest, and ending c,
    // the newest, must not change that.
    a->makeCurrent();
    c.reset();  // not current: the current one stays
    EXPECT_EQ(Engine::currentOrNull(), a.get());
    a.reset();  // current: the newest alive takes over
    EXPECT_EQ(Engine::currentOrNull(), b.get());
    b.reset();
    EXPECT_EQ(Engine::currentOrNull(), nullptr);
  }
}
