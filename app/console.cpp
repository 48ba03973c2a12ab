#include "app/console.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/console_hooks.h"
#include "content/arena_tables.h"
#include "content/bridge_object.h"
#include "content/menu_data.h"
#include "content/scenes.h"
#include "engine/core/body.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/host_channel.h"
#include "engine/prefs/pref_store.h"

namespace app {

using eng::Engine;
using eng::GameObject;

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes the next word off `rest`; a word may be "quoted" to hold blanks.
std::string nextWord(std::string& rest) {
  rest = trim(rest);
  if (rest.empty()) return "";
  std::string word;
  if (rest[0] == '"') {
    size_t end = rest.find('"', 1);
    if (end == std::string::npos) throw ConsoleError("unterminated quote");
    word = rest.substr(1, end - 1);
    rest = rest.substr(end + 1);
  } else {
    size_t end = rest.find_first_of(" \t");
    word = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end);
  }
  return word;
}

// A PATH that is the whole rest of the line ("Player Health" needs no quotes).
std::string restPath(const std::string& rest) {
  std::string r = trim(rest);
  if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
  return r;
}

long parseLong(const std::string& s, const char* what) {
  long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw ConsoleError(std::string(what) + " must be an integer, not \"" + s + "\"");
  return v;
}

int32_t parseInt32(const std::string& s, const char* what) {
  int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw ConsoleError(std::string(what) + " must be a 32-bit integer, not \"" + s + "\"");
  return v;
}

double parseNumber(const std::string& s, const char* what) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw ConsoleError(std::string(what) + " must be a number, not \"" + s + "\"");
  return v;
}

std::vector<std::string> words(const std::string& rest) {
  std::vector<std::string> out;
  std::istringstream in(rest);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::string oneLine(std::string s) {
  for (auto& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

struct Console::Impl {
  Options options;
  std::unique_ptr<eng::PrefStore> prefs;
  std::unique_ptr<Engine> engine;
  int logSink = 0;
  int hostObserver = 0;
  int sceneListener = 0;
  bool started = false;
  bool ended = false;
  std::vector<std::string> pending;  // lines produced while a command runs
  std::function<void(Engine&)> extraScenes;
};

Console::Console(std::ostream& out, std::ostream& err) : out_(out), err_(err), impl_(std::make_unique<Impl>()) {}

Console::~Console() { shutdown(); }

void Console::emit(const std::string& line) { impl_->pending.push_back(line); }

void checkContentTables() {
  try {
    (void)content::loadGarageTable();
    (void)content::loadMenuSettings();
    (void)content::loadBridgeSettings();
    (void)content::loadArenaContent();
  } catch (const content::ContentError& e) {
    // The game does not start on half a table.
    throw ConsoleError(std::string("the content tables are damaged: ") + e.what());
  }
}

void Console::start(const Options& options) {
  checkContentTables();
  auto& I = *impl_;
  I.options = options;
  I.logSink = eng::log::addSink([this](eng::LogLevel level, const std::string& text) {
    emit(std::string("log ") + eng::logLevelName(level) + " " + oneLine(text));
  });
  I.hostObserver = eng::host::addCallObserver([this](const std::string& method, const std::vector<eng::host::Arg>& args) {
    emit("host " + method + " " + eng::host::argsToJson(args));
  });
  I.prefs = std::make_unique<eng::PrefStore>(prefsFile(options));
  I.engine = std::make_unique<Engine>();
  I.engine->setPrefs(I.prefs.get());
  I.sceneListener = I.engine->addSceneLoadedListener([this](int index) { emit("scene loaded " + std::to_string(index)); });
  hooks::beforeScenes(*I.engine, options, [this](const std::string& line) { emit(line); });
  content::registerScenes(*I.engine);
  if (I.extraScenes) I.extraScenes(*I.engine);
  I.started = true;
  if (!I.engine->hasScene(options.scene)) throw ConsoleError("there is no scene " + std::to_string(options.scene));
  I.engine->loadSceneNow(options.scene);
  for (auto& l : I.pending) out_ << l << '\n';
  I.pending.clear();
  out_.flush();
}

void Console::shutdown() {
  auto& I = *impl_;
  if (!I.started) return;
  I.started = false;
  if (I.engine) {
    I.engine.reset();  // objects go first: their teardown may still write keys
  }
  hooks::afterRun();
  if (I.prefs) I.prefs->flush();
  eng::host::removeCallObserver(I.hostObserver);
  eng::log::removeSink(I.logSink);
  for (auto& l : I.pending) out_ << l << '\n';
  I.pending.clear();
  out_.flush();
}

void Console::setExtraScenes(std::function<void(Engine&)> registrar) { impl_->extraScenes = std::move(registrar); }

Engine& Console::engine() { return *impl_->engine; }
eng::PrefStore& Console::prefs() { return *impl_->prefs; }

GameObject* Console::object(const std::string& path) {
  if (path.empty()) throw ConsoleError("a PATH is needed");
  GameObject* o = engine().findPath(path);
  if (!o) throw ConsoleError("no object at \"" + path + "\"");
  return o;
}

bool Console::checkQuit() {
  if (engine().quitRequested() && !impl_->ended) {
    impl_->ended = true;
    emit("app quit");
  }
  return impl_->ended;
}

void Console::runFrames(long n) {
  for (long i = 0; i < n; ++i) {
    engine().step(1.f / 60.f);
    if (checkQuit()) return;
  }
}

bool Console::execute(const std::string& rawLine) {
  std::string line = rawLine;
  if (auto hash = line.find('#'); hash != std::string::npos) {
    // A '#' starts a comment unless it begins an object id (#12).
    size_t pos = 0;
    while ((pos = line.find('#', pos)) != std::string::npos) {
      bool idStart = pos + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[pos + 1])) &&
                     (pos == 0 ? false : (line[pos - 1] == ' ' || line[pos - 1] == '"' || line[pos - 1] == '\t'));
      if (!idStart) {
        line = line.substr(0, pos);
        break;
      }
      ++pos;
    }
  }
  std::string rest = trim(line);
  if (rest.empty()) return true;
  std::string cmd = nextWord(rest);
  auto& E = engine();

  auto answer = [&](const std::string& q, const std::string& a) { emit(q + " " + a); };

  if (cmd == "frames") {
    auto w = words(rest);
    if (w.size() != 1) throw ConsoleError("frames takes one count");
    long n = parseLong(w[0], "the frame count");
    if (n < 0) throw ConsoleError("the frame count must not be negative");
    runFrames(n);
  } else if (cmd == "wait") {
    auto w = words(rest);
    if (w.size() != 1) throw ConsoleError("wait takes a number of seconds");
    double s = parseNumber(w[0], "the wait");
    if (s < 0) throw ConsoleError("the wait must not be negative");
    double end = E.time().unscaledTime + s - 1e-9;
    while (E.time().unscaledTime < end) {
      E.step(1.f / 60.f);
      if (checkQuit()) break;
    }
  } else if (cmd == "load") {
    auto w = words(rest);
    if (w.size() != 1) throw ConsoleError("load takes a scene index");
    long n = parseLong(w[0], "the scene index");
    if (!E.hasScene(static_cast<int>(n))) throw ConsoleError("there is no scene " + w[0]);
    E.loadSceneNow(static_cast<int>(n));
  } else if (cmd == "click") {
    std::string path = restPath(rest);
    GameObject* o = object(path);
    std::string why;
    if (!hooks::click(o, why)) emit("click " + path + " ignored " + why);
  } else if (cmd == "call") {
    std::string target = nextWord(rest);
    std::string method = nextWord(rest);
    if (target.empty() || method.empty()) throw ConsoleError("call takes TARGET METHOD [ARG]");
    std::string arg = trim(rest);
    eng::Component* comp = nullptr;
    std::optional<eng::Handler> handler;
    if (GameObject* o = E.findPath(target)) {
      for (auto& c : o->components()) {
        handler = eng::findHandler(c.get(), method);
        if (handler) {
          comp = c.get();
          break;
        }
      }
      if (!handler) throw ConsoleError("nothing on \"" + target + "\" publishes " + method);
    } else if (eng::Component* c = E.findComponentByTypeName(target)) {
      comp = c;
      handler = eng::findHandler(c, method);
      if (!handler) throw ConsoleError(target + " does not publish " + method);
    } else {
      throw ConsoleError("no object or active behaviour type \"" + target + "\"");
    }
    eng::HandlerArg harg;
    if (!arg.empty()) {
      if (handler->kind == eng::HandlerKind::Object) {
        GameObject* a = E.findPath(restPath(arg));
        if (!a) throw ConsoleError("no object at \"" + arg + "\"");
        harg = eng::Ref<GameObject>(a);
      } else if (handler->kind == eng::HandlerKind::Int) {
        harg = static_cast<int>(parseInt32(arg, "the argument"));
      } else {
        harg = arg;
      }
    }
    Engine::guarded(comp->typeName() + "." + method + " on \"" + comp->gameObject()->name() + "\"",
                    [&] { eng::callHandler(*handler, harg); });
    checkQuit();
  } else if (cmd == "send") {
    std::string name = nextWord(rest);
    std::string method = nextWord(rest);
    if (name.empty() || method.empty()) throw ConsoleError("send takes NAME METHOD TEXT");
    std::string text = trim(rest);
    GameObject* o = E.findAny(name);
    if (!o) throw ConsoleError("no object named \"" + name + "\"");
    o->sendMessage(method, text);
    checkQuit();
  } else if (cmd == "axis") {
    auto w = words(rest);
    if (w.empty() || w.size() > 2) throw ConsoleError("axis takes NAME [VALUE]");
    if (w.size() == 2) {
      hooks::setAxis(E, w[0], static_cast<float>(parseNumber(w[1], "the axis value")));
    } else {
      answer("axis " + w[0], eng::formatNumber(hooks::getAxis(E, w[0])));
    }
  } else if (cmd == "key") {
    auto w = words(rest);
    if (w.size() != 1 || w[0] != "back") throw ConsoleError("the only key is back");
    hooks::pressBack(E);
  } else if (cmd == "setpref") {
    auto w = words(rest);
    if (w.size() != 2) throw ConsoleError("setpref takes KEY VALUE");
    prefs().setInt(w[0], parseInt32(w[1], "the value"));
  } else if (cmd == "delpref") {
    auto w = words(rest);
    if (w.size() != 1) throw ConsoleError("delpref takes KEY");
    prefs().deleteKey(w[0]);
  } else if (cmd == "prefs") {
    if (!trim(rest).empty()) throw ConsoleError("prefs takes nothing");
    for (auto& [k, v] : prefs().entries()) emit("pref " + k + " " + std::to_string(v));
    emit("prefs end");
  } else if (cmd == "active") {
    std::string path = restPath(rest);
    answer("active " + path, object(path)->activeInHierarchy() ? "1" : "0");
  } else if (cmd == "text") {
    std::string path = restPath(rest);
    std::string t;
    if (!hooks::text(object(path), t)) throw ConsoleError("\"" + path + "\" has no text label");
    answer("text " + path, t);
  } else if (cmd == "value") {
    std::string path = restPath(rest);
    double v = 0;
    if (!hooks::value(object(path), v)) throw ConsoleError("\"" + path + "\" has no slider or image");
    answer("value " + path, eng::formatNumber(static_cast<float>(v)));
  } else if (cmd == "enabled") {
    std::string path = restPath(rest);
    bool on = false;
    if (!hooks::enabled(object(path), on)) throw ConsoleError("\"" + path + "\" has no button or behaviour");
    answer("enabled " + path, on ? "1" : "0");
  } else if (cmd == "timescale") {
    answer("timescale", eng::formatNumber(E.time().timeScale));
  } else if (cmd == "scene") {
    answer("scene", std::to_string(E.currentScene()));
  } else if (cmd == "where") {
    std::string path = restPath(rest);
    GameObject* o = object(path);
    eng::Vec3 p = o->position();
    answer("where " + path, eng::formatNumber(p.x) + " " + eng::formatNumber(p.y) + " " + eng::formatNumber(p.z) +
                                " " + eng::formatNumber(o->heading()));
  } else if (cmd == "inspect") {
    std::string target = restPath(rest);
    std::vector<eng::Component*> comps;
    if (GameObject* o = E.findPath(target)) {
      for (auto& c : o->components()) comps.push_back(c.get());
    } else if (eng::Component* c = E.findComponentByTypeName(target)) {
      comps.push_back(c);
    } else {
      throw ConsoleError("no object or active behaviour type \"" + target + "\"");
    }
    std::string line = "inspect " + target;
    bool several = comps.size() > 1;
    for (auto* c : comps) {
      eng::Publisher p(eng::Publisher::Mode::ListFields);
      c->publish(p);
      if (several) line += " component=" + c->typeName();
      for (auto& [k, v] : p.fields()) line += " " + k + "=" + v;
    }
    emit(line);
  } else if (cmd == "tree") {
    std::string path = restPath(rest);
    std::function<void(GameObject*, int)> walk = [&](GameObject* o, int depth) {
      emit("tree " + std::to_string(depth) + " #" + std::to_string(o->id()) + " " +
           (o->activeInHierarchy() ? "1" : "0") + " " + o->name());
      for (auto* c : o->children()) walk(c, depth + 1);
    };
    if (path.empty()) {
      for (auto* r : E.roots()) walk(r, 0);
    } else {
      walk(object(path), 0);
    }
    emit("tree end");
  } else if (cmd == "place" || cmd == "velocity") {
    auto w = words(rest);
    size_t nums = cmd == "place" ? 4 : 3;
    if (w.size() < nums + 1) throw ConsoleError(cmd == "place" ? "place takes PATH X Y Z HEADING" : "velocity takes PATH VX VY VZ");
    std::string path;
    for (size_t i = 0; i + nums < w.size(); ++i) path += (i ? " " : "") + w[i];
    path = restPath(path);
    double v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < nums; ++i) v[i] = parseNumber(w[w.size() - nums + i], "a coordinate");
    GameObject* o = object(path);
    eng::BodyControl* body = nullptr;
    for (auto& c : o->components())
      if ((body = dynamic_cast<eng::BodyControl*>(c.get()))) break;
    eng::Vec3 vec(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    if (cmd == "place") {
      eng::Quat q = eng::headingToQuat(static_cast<float>(v[3]));
      if (body)
        body->teleport(vec, q);
      else
        o->setPositionAndRotation(vec, q);
    } else {
      if (!body) throw ConsoleError("\"" + path + "\" has no body");
      body->setLinearVelocity(vec);
    }
  } else if (cmd == "quit") {
    return false;
  } else {
    throw ConsoleError("unknown command \"" + cmd + "\"");
  }
  return !impl_->ended;
}

int Console::run(std::istream& script) {
  std::string line;
  int status = 0;
  while (std::getline(script, line)) {
    bool go = true;
    try {
      go = execute(line);
    } catch (const ConsoleError& e) {
      for (auto& l : impl_->pending) out_ << l << '\n';
      impl_->pending.clear();
      out_.flush();
      err_ << "console error " << trim(line) << ": " << e.what() << '\n';
      err_.flush();
      status = 2;
      break;
    }
    for (auto& l : impl_->pending) out_ << l << '\n';
    impl_->pending.clear();
    out_.flush();
    if (!go) break;
  }
  return status;
}

int runConsole(const Options& options) {
  Console console(std::cout, std::cerr);
  try {
    console.start(options);
  } catch (const ConsoleError& e) {
    std::cerr << "console error start: " << e.what() << '\n';
    return 2;
  }
  int status = 0;
  if (options.script) {
    std::ifstream in(*options.script);
    if (!in) {
      std::cerr << "console error --script " << *options.script << ": cannot read the file\n";
      return 2;
    }
    status = console.run(in);
  } else {
    status = console.run(std::cin);
  }
  console.shutdown();
  return status;
}

}  // namespace app
