/*
 * Executes one-line text commands against a running game and reads the scripts that hold them.
 * executeCommand cuts the comment off a line, finds the first word in kCommands and passes the
 * remaining text to that entry's run function as a CommandArgs, which the function consumes piece
 * by piece. Functions act on the game through CommandHost and print with emit; a malformed command
 * or a target that cannot be found throws ConsoleError, while a press the game would not take is
 * printed as "ignored" and the script goes on. Queries print their own words followed by the
 * value, a form queryAnswer depends on when expect reruns a query into a Capture and compares the
 * answer.
 */
#include "app/commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <istream>
#include <limits>
#include <optional>

#include "app/recorder.h"
#include "engine/host/desktop_host.h"
#include "hostbridge/run_setup.h"
#include "app/transcript.h"
#include "engine/core/body.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect.h"
#include "engine/ui/graphic.h"

namespace app {

using eng::Engine;
using eng::GameObject;

namespace {

// Newlines are not in the set because ScriptReader has already removed them; '\r' is, so lines
// ending in CR LF work. Text made up of nothing but blanks gives an empty string.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// A '#' starts a comment unless it begins an object id (#12) after a blank or a quote.
std::string withoutComment(const std::string& line) {
  // Traced on "click #12 # tap": the first '#' follows a blank and precedes a digit, so it stays;
  // the second precedes a blank, so the result is "click #12 ". A '#' at position 0 always cuts,
  // even in "#12". A remark such as "# 3" needs its blank, since " #3" would be kept as an id.
  size_t pos = 0;
  while ((pos = line.find('#', pos)) != std::string::npos) {
    bool idStart = pos > 0 && pos + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[pos + 1])) &&
                   (line[pos - 1] == ' ' || line[pos - 1] == '"' || line[pos - 1] == '\t');
    if (!idStart) return line.substr(0, pos);
    // Steps past the id's '#', or find would return the same position for ever.
    ++pos;
  }
  return line;
}

// Throws instead of returning null, so callers use the result without a check of their own.
GameObject* object(CommandHost& h, const std::string& path) {
  if (path.empty()) throw ConsoleError("a PATH is needed");
  GameObject* o = h.engine().findPath(path);
  if (!o) throw ConsoleError("no object at " + inQuotes(path));
  return o;
}

// Every component of the object at TARGET, or the first active behaviour of type TARGET.
std::vector<eng::Component*> targetComponents(CommandHost& h, const std::string& target) {
  // A path is tried before a type name, so an object whose path equals a type name hides that
  // type. An object without components gives an empty list, not an error, and callers have to cope
  // with that. The pointers are borrowed from the engine.
  std::vector<eng::Component*> comps;
  if (GameObject* o = h.engine().findPath(target)) {
    for (auto& c : o->components()) comps.push_back(c.get());
  } else if (eng::Component* c = h.engine().findComponentByTypeName(target)) {
    comps.push_back(c);
  } else {
    throw ConsoleError("no object or active behaviour type " + inQuotes(target));
  }
  return comps;
}

// The value follows the query's words and one blank: queryAnswer strips exactly that prefix, so a
// query that prints in another shape is compared with its words still in front.
void answer(CommandHost& h, const std::string& query, const std::string& value) { h.emit(query + " " + value); }

// ---------------------------------------------------------------- running frames

bool runFrames(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("frames takes one count");
  // The count is read as a long and checked against both limits before the loop; 0 is accepted and
  // runs nothing. A false from frame() stops the loop early, yet the function still returns true:
  // executeCommand asks the host itself whether the run has ended.
  long n = parseLong(w[0], "the frame count");
  if (n < 0) throw ConsoleError("the frame count must not be negative");
  if (n > kMaxFrames) throw ConsoleError("the frame count must be at most " + std::to_string(kMaxFrames));
  for (long i = 0; i < n; ++i)
    if (!h.frame()) break;
  return true;
}

bool runFrame(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("frame takes a time step in seconds");
  const float dt = parseFiniteFloat(w[0], "the time step");
  if (!(dt > 0.f) || dt > kMaxFrameTime)
    throw ConsoleError("the time step must be above 0 and at most " + eng::formatNumber(kMaxFrameTime) + " s");
  h.frame(dt);
  return true;
}

bool runWait(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("wait takes a number of seconds");
  // The value is parsed as a float and then widened, which carries the float's rounding error into
  // the product below.
  const double s = parseFiniteFloat(w[0], "the wait");
  if (s < 0) throw ConsoleError("the wait must not be negative");
  if (s > kMaxWaitSeconds) throw ConsoleError("the wait must be at most " + eng::formatNumber(kMaxWaitSeconds) + " s");
  // Counted in frames of 1/60 s, not in the engine's time: under a full-screen
  // advert the game stands still while the host's time goes on.
  const long n = static_cast<long>(std::ceil(s * 60.0 - 1e-6));
  // Rounding goes up, so 0.01 s still runs one frame, and the small slack absorbs the float's
  // error: 0.1 becomes 0.1000000015, times 60 is 6.00000009, which would round up to 7 frames
  // without it and gives 6 with it. A wait of 0 runs none.
  for (long i = 0; i < n; ++i)
    if (!h.frame()) break;
  return true;
}

bool runLoad(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("load takes a scene index");
  // The limits of int are tested before hasScene in the same condition, so the cast is reached
  // only for a value that fits.
  long n = parseLong(w[0], "the scene index");
  // An index beyond int is no scene, never another one after a cut.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ||
      !h.engine().hasScene(static_cast<int>(n)))
    throw ConsoleError("there is no scene " + w[0]);
  h.engine().loadSceneNow(static_cast<int>(n));
  return true;
}

// False is the signal to stop the script; executeCommand passes it on. No other handler here
// returns it.
bool runQuit(CommandHost&, CommandArgs& a) {
  a.none();
  return false;
}

bool runScreenshot(CommandHost& h, CommandArgs& a) {
  std::string file = a.path();
  if (file.empty()) throw ConsoleError("screenshot takes FILE");
  h.screenshot(file);
  return true;
}

// ---------------------------------------------------------------- acting on the game

// ---------------------------------------------------------------- touches
// Presses reach the game as a finger's would: through the input and the pointer
// router, at the centre of the element, so a panel over it takes them.

// "HUD/gamePlayBtn/nosButton": the names from the top of the tree.
std::string pathOf(const GameObject* o) {
  std::string p = o->name();
  for (const GameObject* up = o->parent(); up; up = up->parent()) p = up->name() + "/" + p;
  return p;
}

// The screen point at the centre of a UI element.
eng::Vec2 centreOnScreen(CommandHost& h, GameObject* o, const std::string& path) {
  // The centre is the midpoint between corners 0 and 2, taken as the ends of a diagonal, so it is
  // right for a turned element too. Both a RectElement and an enclosing canvas are needed; an
  // object without either is an error in the command, not an ignored press.
  auto* r = o->getComponent<eng::ui::RectElement>();
  const eng::ui::Canvas* c = eng::ui::canvasOf(o);
  if (!r || !c) throw ConsoleError(inQuotes(path) + " is not on a canvas");
  auto corners = r->worldCorners();
  return c->canvasToScreen((corners[0] + corners[2]) * 0.5f, eng::Input::of(h.engine()).screenSize());
}

// Why a control of the object would not take a press now (empty: it would).
std::string refusal(GameObject* o) {
  // A Selectable decides for itself through canInteract. An object that has just PointerEvents is
  // tested by hand, with inactivity reported before a locking group. An object with neither
  // answers "no button", so click and press never send a pointer to it.
  if (auto* s = o->getComponent<eng::ui::Selectable>()) {
    auto r = s->canInteract();
    return r ? "" : r.reason;
  }
  if (o->getComponent<eng::ui::PointerEvents>()) {
    if (!o->activeInHierarchy() || o->destroyed()) return "inactive";
    if (!eng::ui::groupsAllowInteraction(o)) return "locked by a group";
    return "";
  }
  return "no button";
}

// What pointer `id`'s last press reached, when it was not `wanted`: "covered by
// PATH" (another control or a panel took it) or the control's own refusal.
std::string pressMissed(CommandHost& h, int id, GameObject* wanted) {
  // Valid only after routePending has delivered the press, as the router's record of pointer `id`
  // is what it reads. When no control took the press, the object that was hit is named instead;
  // when `wanted` took it, the press's own result decides. An empty string means the press got
  // through.
  const auto* p = eng::ui::PointerRouter::of(h.engine()).lastPress(id);
  if (!p) return "nothing there";
  GameObject* took = p->control.get();
  if (took != wanted) {
    GameObject* over = took ? took : p->hit.get();
    return over ? "covered by " + pathOf(over) : "nothing there";
  }
  return p->result ? "" : p->result.reason;
}

// A pointer id no finger holds now, for a tap that must not disturb a held one.
int freePointer(eng::Input& in) {
  // Gives the lowest unused id: with 0, 1 and 3 held the answer is 2.
  auto held = in.heldPointers();
  int id = 0;
  while (std::find(held.begin(), held.end(), id) != held.end()) ++id;
  return id;
}

// Parsed as a long and limited before the cast, so a huge number is refused and cannot wrap round
// to a valid id.
int pointerId(const std::string& s) {
  long id = parseLong(s, "the pointer id");
  if (id < 0 || id > 1000) throw ConsoleError("the pointer id must be 0 to 1000");
  return static_cast<int>(id);
}

// Checks run from cheapest to most specific: the control's own refusal, then whatever the host has
// over the point, then the router's verdict on a real press. The first two return before any
// pointer is sent, so they leave the input untouched.
bool runClick(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  GameObject* o = object(h, path);
  if (std::string why = refusal(o); !why.empty()) {
    h.emit("click " + path + " ignored " + why);
    return true;
  }
  eng::Input& in = eng::Input::of(h.engine());
  auto& router = eng::ui::PointerRouter::of(h.engine());
  const eng::Vec2 at = centreOnScreen(h, o, path);
  if (std::string over = h.coverAt(at.x, at.y); !over.empty()) {
    h.emit("click " + path + " ignored covered by " + over);
    return true;
  }
  // Press and release are routed separately and at once, so the whole tap is over when the command
  // returns and no frame has to run in between.
  const int id = freePointer(in);
  in.pointerDown(id, at);
  router.routePending();
  // Read between press and release: the text is complete before the release is routed, so nothing
  // the release sets off can alter it.
  std::string missed = pressMissed(h, id, o);
  // Sent even when the press missed, or the id would stay held and freePointer would skip it from
  // then on.
  in.pointerUp(id, at);
  router.routePending();
  if (!missed.empty()) h.emit("click " + path + " ignored " + missed);
  return true;
}

bool runPress(CommandHost& h, CommandArgs& a) {
  // PATH [ID]: a last word that is a number is the pointer id (paths may hold blanks).
  std::string rest = a.rest();
  // "press Level 2" means path "Level" with pointer 2. For an object really called "Level 2" the
  // path is quoted: the last word is then 2 with a quote after it, not all digits, so the id stays
  // 0 and path() removes the quotes. A single word has no blank to cut at and is always the path.
  int id = 0;
  if (size_t cut = rest.find_last_of(" \t"); cut != std::string::npos) {
    std::string last = rest.substr(cut + 1);
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      id = pointerId(last);
      rest = rest.substr(0, cut);
    }
  }
  // The path's text goes through a fresh CommandArgs, because rest() has already emptied `a` and
  // path() holds the rule for quotes.
  std::string path = CommandArgs("press", rest).path();
  GameObject* o = object(h, path);
  if (std::string why = refusal(o); !why.empty()) {
    h.emit("press " + path + " ignored " + why);
    return true;
  }
  const eng::Vec2 at = centreOnScreen(h, o, path);
  if (std::string over = h.coverAt(at.x, at.y); !over.empty()) {
    h.emit("press " + path + " ignored covered by " + over);
    return true;
  }
  // No pointerUp follows: the pointer stays down across later commands and frames until release or
  // "pointer up" names the same id.
  eng::Input::of(h.engine()).pointerDown(id, at);
  eng::ui::PointerRouter::of(h.engine()).routePending();
  if (std::string missed = pressMissed(h, id, o); !missed.empty()) h.emit("press " + path + " ignored " + missed);
  return true;
}

// Letting go of an id that is not held prints "ignored" instead of throwing, so a script carries
// on. The release happens at the pointer's last position, wherever "pointer move" has taken it
// since the press.
bool runRelease(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() > 1) throw ConsoleError("release takes [ID]");
  const int id = w.empty() ? 0 : pointerId(w[0]);
  eng::Input& in = eng::Input::of(h.engine());
  if (!in.pointerHeld(id)) {
    h.emit("release " + std::to_string(id) + " ignored not pressed");
    return true;
  }
  in.pointerUp(id, in.pointerPosition(id));
  eng::ui::PointerRouter::of(h.engine()).routePending();
  return true;
}

// Works on bare screen points, with no object, so there is nothing to test with refusal() first.
// Just "down" prints an answer; "move" and "up" are silent and do not ask whether the id is held.
bool runPointer(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 4 || (w[0] != "down" && w[0] != "move" && w[0] != "up"))
    throw ConsoleError("pointer takes down|move|up ID X Y");
  const int id = pointerId(w[1]);
  const eng::Vec2 at(parseFiniteFloat(w[2], "X"), parseFiniteFloat(w[3], "Y"));
  eng::Input& in = eng::Input::of(h.engine());
  auto& router = eng::ui::PointerRouter::of(h.engine());
  if (w[0] == "down") {
    if (std::string over = h.coverAt(at.x, at.y); !over.empty()) {
      h.emit("pointer " + std::to_string(id) + " took nothing under " + over);
      return true;
    }
    in.pointerDown(id, at);
    router.routePending();
    const auto* p = router.lastPress(id);
    std::string took = "nothing";
    // Three outcomes are told apart: a control took the press, something without a control was hit
    // ("nothing under PATH"), or nothing was there at all.
    if (p && p->control.get())
      took = pathOf(p->control.get());
    else if (p && p->hit.get())
      took = "nothing under " + pathOf(p->hit.get());
    h.emit("pointer " + std::to_string(id) + " took " + took);
  } else if (w[0] == "move") {
    in.pointerMove(id, at);
    router.routePending();
  } else {
    in.pointerUp(id, at);
    router.routePending();
  }
  return true;
}

// The handler's argument from the rest of the line, by the kind the handler takes.
eng::HandlerArg handlerArg(CommandHost& h, const eng::Handler& handler, const std::string& arg) {
  // With no text the default HandlerArg is returned whatever kind the handler takes. An object
  // argument is looked up by path and may be quoted; an int must fit 32 bits; other kinds receive
  // the text as it stands.
  if (arg.empty()) return {};
  if (handler.kind == eng::HandlerKind::Object) {
    GameObject* o = h.engine().findPath(CommandArgs("call", arg).path());
    if (!o) throw ConsoleError("no object at " + inQuotes(arg));
    return eng::Ref<GameObject>(o);
  }
  if (handler.kind == eng::HandlerKind::Int) return static_cast<int>(parseInt32(arg, "the argument"));
  return arg;
}

bool runCall(CommandHost& h, CommandArgs& a) {
  // The two word() calls come first and rest() last: each takes its part off the front of the
  // line, and what is left is the argument.
  std::string target = a.word();
  std::string method = a.word();
  if (target.empty() || method.empty()) throw ConsoleError("call takes TARGET METHOD [ARG]");
  const bool isObject = h.engine().findPath(target) != nullptr;
  eng::Component* comp = nullptr;
  std::optional<eng::Handler> handler;
  // The first component that publishes the method wins and later ones are not asked. When the loop
  // ends without a break, `handler` holds the empty result of the last lookup, which the test
  // below relies on.
  for (eng::Component* c : targetComponents(h, target))
    if ((handler = eng::findHandler(c, method))) {
      comp = c;
      break;
    }
  if (!handler)
    throw ConsoleError(isObject ? "nothing on " + inQuotes(target) + " publishes " + method
                                : target + " does not publish " + method);
  eng::HandlerArg harg = handlerArg(h, *handler, a.rest());
  Engine::guarded(comp->typeName() + "." + method + " on " + inQuotes(comp->gameObject()->name()),
                  [&] { eng::callHandler(*handler, harg); });
  return true;
}

// The player's answer on the simulated host's own screen, as the window's
// overlay takes a tap on an advert's close control or on the "Quit?" dialog.
bool runHost(CommandHost& h, CommandArgs& a) {
  using eng::host::AdKind;
  using eng::host::PlayerAnswer;
  const char* usage = "host takes close|skip|watch KIND PARAM, or quit yes|no";
  auto w = a.words();
  eng::host::DesktopHost* host = hostbridge::desktopHost();
  if (!host) throw ConsoleError("this run has no simulated host");
  // The two-word quit form is matched before the count of three is required. Any other two-word
  // line falls through to the usage error.
  if (w.size() == 2 && w[0] == "quit" && (w[1] == "yes" || w[1] == "no")) {
    host->playerAnswer(w[1] == "yes" ? PlayerAnswer::QuitYes : PlayerAnswer::QuitNo);
    return true;
  }
  if (w.size() != 3) throw ConsoleError(usage);
  std::optional<PlayerAnswer> answer;
  // Words are compared with the host's own names for the enumerators, so a renamed answer or
  // advert kind needs no change in these loops, though the usage texts spell the names out. A new
  // enumerator does have to be added to the list.
  for (PlayerAnswer p : {PlayerAnswer::Close, PlayerAnswer::Skip, PlayerAnswer::WatchToEnd})
    if (w[0] == eng::host::playerAnswerName(p)) answer = p;
  std::optional<AdKind> kind;
  for (AdKind k : {AdKind::Banner, AdKind::FloatIcon, AdKind::Patch, AdKind::Interstitial, AdKind::RewardVideo})
    if (w[1] == eng::host::adKindName(k)) kind = k;
  if (!answer) throw ConsoleError(usage);
  if (!kind) throw ConsoleError("no advert kind " + inQuotes(w[1]) + " (banner, floatIcon, patch, interstitial, rewardVideo)");
  // The param is parsed while the arguments are built, so a bad number throws before the host
  // hears of the answer.
  host->playerAnswer(*answer, *kind, parseInt32(w[2], "the advert's param"));
  return true;
}

bool runSend(CommandHost& h, CommandArgs& a) {
  std::string name = a.word();
  std::string method = a.word();
  if (name.empty() || method.empty()) throw ConsoleError("send takes NAME METHOD TEXT");
  // rest() trims the ends but keeps quotes, so quotes typed in the text are delivered as part of
  // it. The text may be empty, while name and method may not.
  std::string text = a.rest();
  GameObject* o = h.engine().findAny(name);
  if (!o) throw ConsoleError("no object named " + inQuotes(name));
  o->sendMessage(method, text);
  return true;
}

bool runAxis(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.empty() || w.size() > 2) throw ConsoleError("axis takes NAME [VALUE]");
  auto& input = eng::Input::of(h.engine());
  // The console is a source of its own: a value other than 0 holds the axis
  // (as a finger would), 0 lets go of it.
  if (w.size() == 2) {
    const float v = parseFiniteFloat(w[1], "the axis value");
    input.setAxis(eng::InputSource::console(), w[0], v, v != 0.f);
  } else
    answer(h, "axis " + w[0], eng::formatNumber(input.axis(w[0])));
  return true;
}

// A key's name: SDL's, in lower case ("space", "up", "left shift").
std::string keyName(CommandArgs& a, const char* usage) {
  // Takes all the remaining text, so "left shift" needs no quotes. Upper case is refused with a
  // message, not lowered, which keeps a mistyped name from passing silently.
  std::string name = a.rest();
  if (name.empty()) throw ConsoleError(usage);
  for (char c : name)
    if (std::isupper(static_cast<unsigned char>(c))) throw ConsoleError("key names are in lower case: " + inQuotes(name));
  return name;
}

bool runKey(CommandHost& h, CommandArgs& a) {
  const char* usage = "key takes back, down NAME or up NAME";
  std::string how = a.word();
  eng::Input& in = eng::Input::of(h.engine());
  if (how == "back") {
    // Makes "key back x" an error; the other two forms use the remaining text as the key's name.
    a.none();
    in.pressBack();
  } else if (how == "down") {
    in.keyDown(keyName(a, usage));
  } else if (how == "up") {
    in.keyUp(keyName(a, usage));
  } else {
    throw ConsoleError(usage);
  }
  // A key may tap a control (the menus' focus): routed at once, as the window routes it.
  eng::ui::routeArrivedPointers(h.engine());
  return true;
}

bool runPad(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  eng::Input& in = eng::Input::of(h.engine());
  if (w.size() == 2 && w[0] == "down") {
    // The button is wrapped in its own CommandArgs so that keyName's rules apply to it as well.
    // Since the line was split into words, a button's name is a single word here, unlike a key's.
    CommandArgs button("pad", w[1]);
    in.padDown(keyName(button, "pad takes down BUTTON"));
  } else if (w.size() == 2 && w[0] == "up") {
    CommandArgs button("pad", w[1]);
    in.padUp(keyName(button, "pad takes up BUTTON"));
  } else if (w.size() == 3 && w[0] == "axis") {
    const float v = parseFiniteFloat(w[2], "the stick's value");
    if (v < -1.f || v > 1.f) throw ConsoleError("a stick's value is -1 to 1");
    in.padAxis(w[1], v);
  } else {
    throw ConsoleError("pad takes down|up BUTTON, or axis NAME VALUE");
  }
  eng::ui::routeArrivedPointers(h.engine());
  return true;
}

bool runTilt(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("tilt takes a lean, -1 to 1");
  const float v = parseFiniteFloat(w[0], "the lean");
  if (v < -1.f || v > 1.f) throw ConsoleError("the lean is -1 to 1");
  eng::Input::of(h.engine()).setTilt(v);
  return true;
}

bool runPref(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("pref takes KEY");
  // hasKey is asked first so that a missing key prints "none" and cannot be mistaken for a stored
  // 0.
  answer(h, "pref " + w[0], h.prefs().hasKey(w[0]) ? std::to_string(h.prefs().getInt(w[0])) : "none");
  return true;
}

bool runSetpref(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 2) throw ConsoleError("setpref takes KEY VALUE");
  h.prefs().setInt(w[0], parseInt32(w[1], "the value"));
  return true;
}

bool runDelpref(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 1) throw ConsoleError("delpref takes KEY");
  h.prefs().deleteKey(w[0]);
  return true;
}

// PATH and `count` numbers after it (the PATH may hold blanks).
std::pair<std::string, std::vector<float>> pathAndNumbers(CommandArgs& a, size_t count, const char* usage) {
  // Splits from the right. "place My Truck 1 0 5 90" with a count of 4 has six words: the first
  // two are joined to "My Truck" and the last four become the numbers. At least one word must
  // remain for the path. Joining uses single blanks, so a longer run of blanks inside a name is
  // shortened.
  auto w = a.words();
  if (w.size() < count + 1) throw ConsoleError(usage);
  std::string path;
  for (size_t i = 0; i + count < w.size(); ++i) path += (i ? " " : "") + w[i];
  std::vector<float> v;
  for (size_t i = w.size() - count; i < w.size(); ++i) v.push_back(parseFiniteFloat(w[i], "a coordinate"));
  // Quotes survive words(), so a quoted path is still in its quotes after the joining, and path()
  // takes them off.
  return {CommandArgs(a.command(), path).path(), v};
}

// Found by dynamic_cast over the components, because what is wanted is the BodyControl interface
// and not one concrete type. The first match is used; null means the object has no body.
eng::BodyControl* bodyOf(GameObject* o) {
  for (auto& c : o->components())
    if (auto* body = dynamic_cast<eng::BodyControl*>(c.get())) return body;
  return nullptr;
}

bool runPlace(CommandHost& h, CommandArgs& a) {
  auto [path, v] = pathAndNumbers(a, 4, "place takes PATH X Y Z HEADING");
  GameObject* o = object(h, path);
  const eng::Vec3 pos(v[0], v[1], v[2]);
  const eng::Quat q = eng::headingToQuat(v[3]);
  // An object with a body is moved through the body, and the transform is set directly only when
  // there is none.
  if (eng::BodyControl* body = bodyOf(o))
    body->teleport(pos, q);
  else
    o->setPositionAndRotation(pos, q);
  return true;
}

bool runVelocity(CommandHost& h, CommandArgs& a) {
  auto [path, v] = pathAndNumbers(a, 3, "velocity takes PATH VX VY VZ");
  eng::BodyControl* body = bodyOf(object(h, path));
  if (!body) throw ConsoleError(inQuotes(path) + " has no body");
  body->setLinearVelocity({v[0], v[1], v[2]});
  return true;
}

// ---------------------------------------------------------------- queries

bool runPrefs(CommandHost& h, CommandArgs& a) {
  a.none();
  // Keys are written as in the preference file, so a key never breaks its line.
  for (auto& [k, v] : h.prefs().entries()) h.emit("pref " + eng::PrefStore::escapeKey(k) + " " + std::to_string(v));
  // The closing line is printed even when no key is saved, so a reader can tell an empty list from
  // one still being printed.
  h.emit("prefs end");
  return true;
}

bool runActive(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  answer(h, "active " + path, object(h, path)->activeInHierarchy() ? "1" : "0");
  return true;
}

bool runText(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  auto* t = object(h, path)->getComponent<eng::ui::Text>();
  if (!t) throw ConsoleError(inQuotes(path) + " has no text label");
  answer(h, "text " + path, t->text);
  return true;
}

bool runValue(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  GameObject* o = object(h, path);
  double v = 0;
  // The slider is looked for first: an object that has both answers with the slider's value, not
  // the image's fill.
  if (auto* s = o->getComponent<eng::ui::Slider>())
    v = s->value();
  else if (auto* i = o->getComponent<eng::ui::Image>())
    v = i->fillAmount();
  else
    throw ConsoleError(inQuotes(path) + " has no slider or image");
  answer(h, "value " + path, eng::formatNumber(static_cast<float>(v)));
  return true;
}

// A button's enabled flag, else the first behaviour's.
std::optional<bool> enabledFlag(GameObject* o) {
  // Reads the `interactable` flag alone, not canInteract, so a button under a locked group can
  // answer 1 here while click reports it as ignored. nullopt means there is no flag to read, which
  // is different from false.
  if (auto* s = o->getComponent<eng::ui::Selectable>()) return s->interactable;
  for (auto& c : o->components())
    if (auto* b = dynamic_cast<eng::Behaviour*>(c.get())) return b->enabled();
  return std::nullopt;
}

bool runEnabled(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  auto on = enabledFlag(object(h, path));
  if (!on) throw ConsoleError(inQuotes(path) + " has no button or behaviour");
  answer(h, "enabled " + path, *on ? "1" : "0");
  return true;
}

bool runTimescale(CommandHost& h, CommandArgs& a) {
  a.none();
  answer(h, "timescale", eng::formatNumber(h.engine().time().timeScale));
  return true;
}

bool runScene(CommandHost& h, CommandArgs& a) {
  a.none();
  answer(h, "scene", std::to_string(h.engine().currentScene()));
  return true;
}

// The control the keys' focus is on, while it can still be tapped.
bool runFocus(CommandHost& h, CommandArgs& a) {
  a.none();
  const eng::ui::Selectable* s = eng::ui::FocusNavigator::of(h.engine()).focused();
  answer(h, "focus", s ? pathOf(s->gameObject()) : "none");
  return true;
}

// The element's box on the screen, in the window's own units (what xdotool and a
// page's touch events aim with): left, top, width, height, whole pixels. A turned
// element answers the box round its turned corners.
bool runRect(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  GameObject* o = object(h, path);
  auto* r = o->getComponent<eng::ui::RectElement>();
  const eng::ui::Canvas* c = eng::ui::canvasOf(o);
  if (!r || !c) throw ConsoleError(inQuotes(path) + " is not on a canvas");
  const eng::Input& in = eng::Input::of(h.engine());
  const eng::Vec2 screen = in.screenSize();
  // The divisor is held to at least 1, so a screen size of 0 cannot cause a division by zero. With
  // a screen 1920 wide and a window 960 wide the factor is 0.5.
  const eng::Vec2 toWindow = in.windowSize() / glm::max(screen, eng::Vec2(1.f));
  // Starting from the opposite extremes lets the first corner set both bounds. lowest() is needed
  // for the upper one, as min() of a float is its smallest positive normal value and would spoil
  // boxes at negative coordinates.
  eng::Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (eng::Vec2 corner : r->worldCorners()) {
    eng::Vec2 p = c->canvasToScreen(corner, screen) * toWindow;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  auto px = [](float v) { return static_cast<long>(std::lround(v)); };
  // Width and height are differences of rounded edges, not rounded differences: edges at 10.4 and
  // 20.6 give 10 and 21, hence width 11, though the exact width is 10.2. Boxes that share an edge
  // therefore still meet after rounding.
  answer(h, "rect " + path,
         std::to_string(px(lo.x)) + " " + std::to_string(px(lo.y)) + " " + std::to_string(px(hi.x) - px(lo.x)) + " " +
             std::to_string(px(hi.y) - px(lo.y)));
  return true;
}

bool runWhere(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  GameObject* o = object(h, path);
  eng::Vec3 p = o->position();
  answer(h, "where " + path,
         eng::formatNumber(p.x) + " " + eng::formatNumber(p.y) + " " + eng::formatNumber(p.z) + " " +
             eng::formatNumber(o->heading()));
  return true;
}

bool runInspect(CommandHost& h, CommandArgs& a) {
  std::string target = a.path();
  // Fields are collected by having each component publish into a Publisher in ListFields mode.
  // Everything goes on one line; with more than one component, a component= entry goes before each
  // one's fields so equal names can be told apart.
  auto comps = targetComponents(h, target);
  std::string line = "inspect " + target;
  for (auto* c : comps) {
    eng::Publisher p(eng::Publisher::Mode::ListFields);
    c->publish(p);
    if (comps.size() > 1) line += " component=" + c->typeName();
    for (auto& [k, v] : p.fields()) line += " " + k + "=" + v;
  }
  h.emit(line);
  return true;
}

// One published field: "field TARGET NAME VALUE", the value as inspect writes it.
bool runField(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() < 2) throw ConsoleError("field takes TYPE|PATH NAME");
  // The last word is the field and those before it are the target, rejoined with single blanks, so
  // a path with blanks works with or without quotes.
  const std::string name = w.back();
  std::string target;
  for (size_t i = 0; i + 1 < w.size(); ++i) target += (i ? " " : "") + w[i];
  target = CommandArgs("field", target).path();
  // When several components publish the same name, the first in component order answers.
  for (auto* c : targetComponents(h, target)) {
    eng::Publisher p(eng::Publisher::Mode::ListFields);
    c->publish(p);
    for (auto& [k, v] : p.fields())
      if (k == name) {
        answer(h, "field " + target + " " + name, v);
        return true;
      }
  }
  throw ConsoleError(inQuotes(target) + " publishes no field " + name);
}

// Runs a query into a list of lines instead of the transcript.
class Capture : public CommandHost {
 public:
  // Engine and preferences are those of the wrapped host, so a captured command sees and touches
  // the real game; what is diverted is the output. `to` is held by reference and must outlive the
  // Capture, which queryAnswer ensures by keeping it local.
  explicit Capture(CommandHost& to) : to_(to) {}
  eng::Engine& engine() override { return to_.engine(); }
  eng::PrefStore& prefs() override { return to_.prefs(); }
  void emit(const std::string& line) override { lines.push_back(line); }
  // Running frames would move the game on while it is being checked, so it is an error here.
  bool frame(float) override { throw ConsoleError("expect takes a query, not a command that runs frames"); }
  void screenshot(const std::string&) override { throw ConsoleError("expect takes a query"); }
  bool ended() override { return to_.ended(); }
  std::vector<std::string> lines;

 private:
  CommandHost& to_;
};

// "expect QUERY = ANSWER": the answer as the query prints it, without the
// query's own words in front, several lines joined by " | ".
bool runExpect(CommandHost& h, CommandArgs& a) {
  const std::string rest = a.rest();
  // The first " = " separates the two, so the answer may contain " = " itself but the query may
  // not. The blanks count: "a=b" does not split.
  const size_t cut = rest.find(" = ");
  if (cut == std::string::npos) throw ConsoleError("expect takes QUERY = ANSWER");
  const std::string query = trim(rest.substr(0, cut)), wanted = trim(rest.substr(cut + 3));
  const std::string got = queryAnswer(h, query);
  // A wrong answer has its own exception type carrying query, expected and actual text, which lets
  // a caller tell it from a badly written command.
  if (got != wanted) throw ExpectFailed(query, wanted, got);
  return true;
}

// Sets the screen's size, as a recorded window had it (the window sets its own each frame).
bool runScreen(CommandHost& h, CommandArgs& a) {
  auto w = a.words();
  if (w.size() != 2) throw ConsoleError("screen takes W H");
  const float x = parseFiniteFloat(w[0], "the width"), y = parseFiniteFloat(w[1], "the height");
  if (x < 1.f || y < 1.f || x > 16384.f || y > 16384.f) throw ConsoleError("the screen is 1 to 16384 pixels each way");
  eng::Input::of(h.engine()).setScreenSize({x, y});
  return true;
}

}  // namespace

std::string queryAnswer(CommandHost& h, const std::string& query) {
  Capture c(h);
  CommandArgs q("", query);
  const std::string name = q.word();
  const Command* cmd = findCommand(name);
  // Refusing expect here keeps a query from calling queryAnswer again through runExpect.
  if (!cmd || name == "expect") throw ConsoleError("expect takes a query: " + inQuotes(query));
  CommandArgs args(cmd->name, q.rest());
  // The handler's return value is dropped, so it cannot stop the script from inside a query.
  cmd->run(c, args);
  std::string got;
  for (const std::string& line : c.lines) {
    // Lines are put through transcriptLine before the comparison, so the expected text is matched
    // against that form.
    std::string l = transcriptLine(line);
    // For the query "scene" a line "scene 3" becomes "3". Lines that do not start with the query's
    // words stay whole: "prefs" with one saved key gives "pref coins 5 | end", where just the
    // closing "prefs end" lost its prefix.
    if (l.rfind(query + " ", 0) == 0) l = l.substr(query.size() + 1);
    got += (got.empty() ? "" : " | ") + l;
  }
  return got;
}

namespace {

bool runTree(CommandHost& h, CommandArgs& a) {
  std::string path = a.path();
  // A std::function, because the lambda has to call itself by name. Parents are printed before
  // their children, and the depth counts from the starting object, so "tree PATH" also begins at
  // 0. A line reads like "tree 1 #12 1 nosButton": depth, id, active flag, name.
  std::function<void(GameObject*, int)> walk = [&](GameObject* o, int depth) {
    h.emit("tree " + std::to_string(depth) + " #" + std::to_string(o->id()) + " " +
           (o->activeInHierarchy() ? "1" : "0") + " " + o->name());
    for (auto* c : o->children()) walk(c, depth + 1);
  };
  if (path.empty()) {
    for (auto* r : h.engine().roots()) walk(r, 0);
  } else {
    walk(object(h, path), 0);
  }
  h.emit("tree end");
  return true;
}

// The table. Keep docs/console.md listing the same names (a test checks it).
const Command kCommands[] = {
    {"frames", "N", "run N frames of 1/60 s (at most 216000)", runFrames},
    {"frame", "DT", "run one frame of DT seconds (above 0, at most 1)", runFrame},
    {"wait", "S", "run S seconds of frames, 60 a second (at most 3600)", runWait},
    {"load", "N", "load scene N now", runLoad},
    {"click", "PATH", "tap the control at PATH through the pointer router; says what took the tap when it was not PATH", runClick},
    {"press", "PATH [ID]", "hold pointer ID (0) down at the centre of the UI element at PATH", runPress},
    {"release", "[ID]", "let go of pointer ID (0) where it is", runRelease},
    {"pointer", "down|move|up ID X Y", "send pointer ID to a screen point (pixels from the top left); a press says what took it", runPointer},
    {"call", "TARGET METHOD [ARG]", "run a named handler of an object or of a behaviour type", runCall},
    {"send", "NAME METHOD TEXT", "deliver a named message with a text argument, as the host does", runSend},
    {"axis", "NAME [VALUE]", "set a virtual axis, or print it", runAxis},
    {"key", "back|down NAME|up NAME", "tap the back key, or hold or let go of a keyboard key (SDL's name, lower case)", runKey},
    {"pad", "down|up BUTTON|axis NAME V", "hold or let go of a gamepad button, or set a stick or trigger (-1 to 1)", runPad},
    {"tilt", "V", "lean the device, -1 (left) to 1 (right), as its accelerometer would", runTilt},
    {"host", "close|skip|watch KIND PARAM|quit yes|no", "answer on the simulated host's screen: close an advert, skip or watch a video, answer \"Quit?\"", runHost},
    {"setpref", "KEY VALUE", "write a saved key", runSetpref},
    {"delpref", "KEY", "delete a saved key", runDelpref},
    {"place", "PATH X Y Z HEADING", "put an object (and its body, at rest) at a world position and heading", runPlace},
    {"velocity", "PATH VX VY VZ", "set the velocity of the object's body", runVelocity},
    {"screenshot", "FILE", "window only: save what the window shows (.bmp, or .ppm)", runScreenshot},
    {"screen", "W H", "set the screen's size in pixels, as a recorded window had it", runScreen},
    {"quit", "", "end the script", runQuit},
    {"prefs", "", "print every saved key, then \"prefs end\"", runPrefs},
    {"pref", "KEY", "print one saved key's value, or none", runPref},
    {"active", "PATH", "print 1 when the object is active in the hierarchy, else 0", runActive},
    {"text", "PATH", "print a label's text", runText},
    {"value", "PATH", "print a slider's value or an image's fill", runValue},
    {"enabled", "PATH", "print a button's enabled flag (or the first behaviour's)", runEnabled},
    {"timescale", "", "print the time scale", runTimescale},
    {"scene", "", "print the loaded scene's index", runScene},
    {"where", "PATH", "print the world position and heading", runWhere},
    {"focus", "", "print the control the keys' or the pad's focus is on (its path), or none", runFocus},
    {"rect", "PATH", "print a UI element's box on the screen in window pixels: X Y W H from the top left", runRect},
    {"inspect", "TYPE|PATH", "print the published state fields", runInspect},
    {"field", "TYPE|PATH NAME", "print one published state field", runField},
    {"expect", "QUERY = ANSWER", "run QUERY; end the run with status 3 when it answers otherwise", runExpect},
    {"tree", "[PATH]", "print the object tree, then \"tree end\"", runTree},
};

}  // namespace

// ---------------------------------------------------------------- arguments

std::string CommandArgs::word() {
  // Takes one word off the front and leaves the remainder for the next call. From "My Truck" in
  // quotes followed by Go 3 it returns My Truck, then Go, then 3. An empty pair of quotes returns
  // the same empty string as an exhausted line, so callers treat both as a missing word.
  rest_ = trim(rest_);
  if (rest_.empty()) return "";
  std::string w;
  if (rest_[0] == '"') {
    size_t end = rest_.find('"', 1);
    if (end == std::string::npos) throw ConsoleError("unterminated quote");
    w = rest_.substr(1, end - 1);
    rest_ = rest_.substr(end + 1);
  } else {
    size_t end = rest_.find_first_of(" \t");
    w = rest_.substr(0, end);
    rest_ = end == std::string::npos ? "" : rest_.substr(end);
  }
  return w;
}

std::vector<std::string> CommandArgs::words() {
  std::vector<std::string> out;
  // Splits at blanks alone; quotes have no meaning here and stay in the words. The line is used
  // up, so a later rest() or path() finds nothing.
  std::string r = rest_;
  rest_.clear();
  size_t i = 0;
  while (true) {
    i = r.find_first_not_of(" \t\r", i);
    if (i == std::string::npos) break;
    size_t end = r.find_first_of(" \t\r", i);
    out.push_back(r.substr(i, end == std::string::npos ? std::string::npos : end - i));
    // At the last word `end` is npos; searching from npos finds nothing, which ends the loop on
    // the next pass.
    i = end;
  }
  return out;
}

std::string CommandArgs::path() {
  // The whole remaining line is one path, so blanks need no quotes. The size test keeps a lone
  // quote character from counting as both the opening and the closing one.
  std::string r = trim(rest_);
  rest_.clear();
  if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
  return r;
}

std::string CommandArgs::rest() {
  std::string r = trim(rest_);
  rest_.clear();
  return r;
}

// Checks without consuming. The command's name in the message comes from the CommandArgs, which is
// why executeCommand builds one with the table's name.
void CommandArgs::none() {
  if (!trim(rest_).empty()) throw ConsoleError(std::string(command_) + " takes nothing");
}

namespace {
// The whole of `s` as a T, or nothing.
template <class T>
std::optional<T> parseWhole(const std::string& s) {
  // from_chars ignores the locale and accepts neither leading blanks nor a '+'. It stops at the
  // first character that does not fit, so the end pointer must be compared: "12x" parses as 12 but
  // leaves the x and is refused. A value out of T's range sets an error code.
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

// The width of long differs between platforms, so callers check their own limits before narrowing.
long parseLong(const std::string& s, const char* what) {
  if (auto v = parseWhole<long>(s)) return *v;
  throw ConsoleError(std::string(what) + " must be an integer, not " + inQuotes(s));
}

// A value outside the range is refused, not wrapped: 2147483648 throws.
int32_t parseInt32(const std::string& s, const char* what) {
  if (auto v = parseWhole<int32_t>(s)) return *v;
  throw ConsoleError(std::string(what) + " must be a 32-bit integer, not " + inQuotes(s));
}

float parseFiniteFloat(const std::string& s, const char* what) {
  // Infinities, NaN and numbers past float's range would put a truck nowhere.
  auto v = parseWhole<double>(s);
  // Parsed as a double and tested after narrowing: "1e40" is a valid double but infinite as a
  // float, so it is refused. from_chars also accepts "inf" and "nan", which the same test catches.
  // A number too small for a float, such as "1e-60", becomes 0 and passes.
  if (v && std::isfinite(static_cast<float>(*v))) return static_cast<float>(*v);
  throw ConsoleError(std::string(what) + " must be a finite number, not " + inQuotes(s));
}

// ---------------------------------------------------------------- the table

std::span<const Command> commands() { return kCommands; }

// The match is exact, case included. The pointer refers to the static table, so it stays valid for
// the whole run; null means an unknown name.
const Command* findCommand(std::string_view name) {
  for (const Command& c : kCommands)
    if (c.name == name) return &c;
  return nullptr;
}

// Uses the same comment and word rules as executeCommand, so both agree on the command's name. An
// unterminated quote at the start of the line makes word() throw here as well.
bool isExpectLine(const std::string& line) { return CommandArgs("", withoutComment(line)).word() == "expect"; }

bool executeCommand(CommandHost& host, const std::string& line) {
  CommandArgs a("", withoutComment(line));
  std::string name = a.word();
  // Blank lines and lines that hold only a comment succeed without doing anything.
  if (name.empty()) return true;
  const Command* c = findCommand(name);
  if (!c) throw ConsoleError("unknown command " + inQuotes(name));
  CommandArgs args(c->name, a.rest());
  bool go = c->run(host, args);
  // Reached only when run returned normally, so a command that threw is not recorded. The line is
  // kept without its comment but otherwise as typed.
  if (Recorder* r = host.recorder(); r && recordedAsTyped(c->name)) r->command(trim(withoutComment(line)));
  // False tells the caller to stop, either because the command asked for it or because the host
  // has ended, for instance during the command's own frames.
  return !host.ended() && go;
}

std::string commandHelp() {
  std::string out;
  for (const Command& c : kCommands) {
    std::string head = "  " + std::string(c.name) + (c.args.empty() ? "" : " " + std::string(c.args));
    // Help texts start at column 28. "  frames N" is padded to it; the 29 characters of "  pointer
    // down|move|up ID X Y" would overrun, so its help goes on the next line, indented by the same
    // 28.
    if (head.size() < 28) head.resize(28, ' ');
    else head += "\n" + std::string(28, ' ');
    out += head + std::string(c.help) + "\n";
  }
  return out;
}

// ---------------------------------------------------------------- scripts

std::string trimmed(const std::string& line) { return trim(line); }

bool openScript(const std::string& path, std::ifstream& in, std::string& error) {
  // The folder test comes first because on some systems opening a folder as a stream succeeds and
  // just the reading fails. With an error code passed in, is_directory does not throw; a missing
  // path counts as no folder and is reported by the open below.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "a folder, not a script";
    return false;
  }
  in.open(path);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

ScriptReader::Result ScriptReader::next(std::string& line, std::string& error) {
  Result r = readLine(line, error);
  // A UTF-8 byte order mark would otherwise stick to the first command's name and make it unknown.
  // It is looked for on the first line alone, as first_ is cleared after any result.
  if (first_ && r == Result::Line && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  first_ = false;
  return r;
}

ScriptReader::Result ScriptReader::readLine(std::string& line, std::string& error) {
  line.clear();
  auto* buf = in_.rdbuf();
  // A stream already at its end gives End on each further call, and one that failed gives Error
  // again, so calling once more after either does no harm.
  if (!buf || !in_.good()) {
    if (in_.bad()) error = "cannot read the script";
    return in_.bad() ? Result::Error : Result::End;
  }
  bool any = false;
  while (true) {
    // Kept as an int: a byte 0xFF must stay different from eof, and the two would be confused in a
    // char.
    int c;
    try {
      c = buf->sbumpc();
    } catch (const std::exception&) {
      // Reading from the buffer directly bypasses the istream's own error handling, so the failure
      // is noted on the stream by hand; the next call then reports Error as well.
      in_.setstate(std::ios::badbit);
      error = "cannot read the script";
      return Result::Error;
    }
    if (c == std::char_traits<char>::eof()) {
      in_.setstate(std::ios::eofbit);
      // `any` tells a last line without a newline from the end of the script: "a\nb" gives a, b,
      // End, while "a\n" gives a, End.
      return any ? Result::Line : Result::End;
    }
    any = true;
    // Tested before the length, so a line of exactly kMaxLine bytes is still accepted. An empty
    // line is returned as Line with empty text.
    if (c == '\n') return Result::Line;
    if (c == '\0') {
      // Neither this error nor the length error below changes the stream's state, so another call
      // would read on from the middle of the line; a caller should stop at Error.
      error = "the script holds a NUL byte: not a text file";
      return Result::Error;
    }
    if (line.size() >= kMaxLine) {
      error = "a line longer than " + std::to_string(kMaxLine) + " bytes";
      return Result::Error;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace app
