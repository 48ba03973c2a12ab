/*
 * Turns the command line's words into an Options value or a single error text. parseOptions finds
 * each word in a static table of rules, fetches the value that rule calls for and lets the rule
 * check and store it. Once the words are used up, windowOnly refuses combinations that no single
 * rule can see. The first error ends the parse, and the half-filled options are dropped with it.
 * The option lines of the help text are kept by hand beside the table, so a new option needs both
 * a row and a help line.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/commands.h"
#include "engine/prefs/pref_store.h"

namespace app {

namespace {
// The whole text must be the number: from_chars skips no blanks and takes no plus sign, and the
// pointer test refuses leftovers, so "12" passes while "", "+12" and "12x" fail. On "12x" out
// already holds 12 when false is returned, so callers must not use it after a failure.
bool parseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// Parses into a local, so out keeps its old value on failure. The range test is written as a
// negated "inside" check because from_chars accepts "nan", and every comparison with NaN is false;
// testing for v < 0 or v > 1 would let it through.
bool parseSkill(const std::string& s, float& out) {
  float v = 0.f;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v >= 0.f && v <= 1.f)) return false;
  out = v;
  return true;
}
// With an unsigned target from_chars takes no minus sign, so "-1" is refused instead of wrapping
// round, and 4294967296 fails as out of range.
bool parseSeed(const std::string& s, uint32_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// The adjacent literals form one string and commandHelp() is appended to it, so the command list
// needs no editing here when a command is added.
std::string helpText() {
  return "Usage: monster-arena [OPTIONS]\n"
         "\n"
         "Plays Monster Arena in a window; with --headless, runs the automation\n"
         "console on standard input instead.\n"
         "\n"
         "Options:\n"
         "  --headless          run without a window: the automation console\n"
         "  --script FILE       read console commands from FILE (default: standard input)\n"
         "  --data-dir DIR      keep the saved progress in DIR\n"
         "                      (default: $XDG_DATA_HOME/monster-arena, else ~/.local/share/monster-arena)\n"
         "  --scene N           build scene N at start (0 menu, 1 arena; default 0)\n"
         "  --autoplay          a bot drives the player's truck in the arena\n"
         "  --skill S           the bot's skill, 0 (novice) to 1 (expert) (default 0.5)\n"
         "  --seed N            the bot's dice: a seed and a mission replay the same game (default 1)\n"
         "  --channel TEXT      the distribution channel the simulated host reports\n"
         "  --no-host           run with no host activity at all\n"
         "  --demo              run the host bridge in demo mode (no host calls)\n"
         "  --ads manual|auto   manual: the simulated host answers nothing by itself (the\n"
         "                      console's default); auto: it shows, completes and closes\n"
         "                      adverts like a real host (the window's default)\n"
         "  --ads-need-init     the simulated host refuses adverts for slots the game\n"
         "                      never initialised (as on a channel that needs it)\n"
         "  --ask-before-quit   the simulated host asks \"Quit?\" before it ends the game\n"
         "                      (the window's way; the console's host command answers)\n"
         "  --ad-interval S     the simulated host shows an interstitial at most once\n"
         "                      per S seconds, as advert mediation does (default 60;\n"
         "                      0 shows every one)\n"
         "  --fullscreen        window: start full screen (F11 or Alt+Enter switches)\n"
         "  --window-size WxH   window: open it W x H pixels (a phone's 2340x1080, a\n"
         "                      tablet's 1600x1200); the window otherwise opens as left,\n"
         "                      or 1280x720 for scripted and counted runs\n"
         "  --frames N          window: draw N frames of 1/60 s each, then exit\n"
         "  --screenshot FILE   window: save the last frame drawn as FILE (PNG; .bmp, .ppm)\n"
         "                      and exit (after 60 frames unless --frames says otherwise)\n"
         "  --record-audio FILE window: write the game's sound mix, as it is played, to\n"
         "                      FILE (16-bit mono WAV); counted runs mix it frame by frame\n"
         "  --record FILE       write the run down as a console script (the saved keys, the\n"
         "                      start scene, every input and frame, and expect lines at\n"
         "                      the end) that --script FILE replays (docs/console.md)\n"
         "  --help              print this help and exit\n"
         "  --version           print the game's name and version and exit\n"
         "\n"
         "Every option that takes a value takes it as --option VALUE or --option=VALUE.\n"
         "\n"
         "Commands (one a line; --headless, or the window with --script; docs/console.md):\n" +
         commandHelp();
}

namespace {

// One command-line option: its name, what its value is (null for a switch),
// and what it does to the options; `apply` returns the error, "" when it took.
struct OptionRule {
  // Compared whole by ruleFor, leading dashes included.
  const char* name;
  // Also completes the message for a missing value, as in "--script needs a file".
  const char* needs;
  // A switch is handed an empty string, which its rule ignores.
  std::function<std::string(Options&, const std::string&)> apply;
};

// For example, --frames 0 gives: --frames needs a frame count of 1 or more, not "0".
std::string notA(const char* option, const char* wanted, const std::string& v) {
  return std::string(option) + " needs " + wanted + ", not \"" + v + "\"";
}

// Every option, a row each.
const std::vector<OptionRule>& optionRules() {
  // Built on the first call and never changed afterwards, which keeps the pointers that ruleFor
  // returns valid.
  static const std::vector<OptionRule> rules = {
      {"--headless", nullptr, [](Options& o, const std::string&) { o.headless = true; return std::string(); }},
      {"--help", nullptr, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
      {"-h", nullptr, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
      {"--version", nullptr, [](Options& o, const std::string&) { o.version = true; return std::string(); }},
      {"--script", "a file", [](Options& o, const std::string& v) { o.script = v; return std::string(); }},
      {"--data-dir", "a folder", [](Options& o, const std::string& v) { o.dataDir = v; return std::string(); }},
      {"--scene", "a scene index",
       [](Options& o, const std::string& v) {
         // Only the lower bound is checked here: -1 is refused, while a large index passes this
         // test.
         return parseInt(v, o.scene) && o.scene >= 0 ? std::string() : notA("--scene", "a scene index", v);
       }},
      {"--autoplay", nullptr, [](Options& o, const std::string&) { o.autoplay = true; return std::string(); }},
      {"--skill", "a skill from 0 to 1",
       [](Options& o, const std::string& v) {
         return parseSkill(v, o.skill) ? std::string() : notA("--skill", "a number from 0 to 1", v);
       }},
      {"--seed", "a seed",
       [](Options& o, const std::string& v) {
         return parseSeed(v, o.seed) ? std::string() : notA("--seed", "a whole number from 0 to 4294967295", v);
       }},
      {"--channel", "a channel name", [](Options& o, const std::string& v) { o.host.channel = v; return std::string(); }},
      {"--no-host", nullptr, [](Options& o, const std::string&) { o.host.noHost = true; return std::string(); }},
      {"--demo", nullptr, [](Options& o, const std::string&) { o.host.demo = true; return std::string(); }},
      {"--ads-need-init", nullptr, [](Options& o, const std::string&) { o.host.needsInit = true; return std::string(); }},
      {"--ask-before-quit", nullptr, [](Options& o, const std::string&) { o.host.askBeforeQuit = true; return std::string(); }},
      {"--ad-interval", "a number of seconds",
       [](Options& o, const std::string& v) {
         char* end = nullptr;
         const double s = std::strtod(v.c_str(), &end);
         // strtod stops at the first character it cannot use, so end must reach the end of the
         // text: "60s" is refused. The empty text needs its own test, because there end equals
         // both the start and the end. strtod also reads "inf" and "nan", hence isfinite.
         if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(s) || s < 0)
           return notA("--ad-interval", "a number of seconds, 0 or more", v);
         o.host.interstitialInterval = s;
         return std::string();
       }},
      {"--ads", "manual or auto",
       [](Options& o, const std::string& v) {
         // Notes that the choice was made explicitly, since by the help text the console and the
         // window have different defaults.
         o.adsGiven = true;
         if (v != "manual" && v != "auto") return "--ads takes manual or auto, not \"" + v + "\"";
         o.host.autoAds = v == "auto";
         return std::string();
       }},
      {"--fullscreen", nullptr, [](Options& o, const std::string&) { o.fullscreen = true; return std::string(); }},
      {"--window-size", "a size",
       [](Options& o, const std::string& v) {
         int w = 0, h = 0;
         const size_t x = v.find('x');
         // "2340x1080" splits at the first x into 2340 and 1080. A missing half, as in "800x", is
         // an empty text that parseInt refuses, and "800x600x2" fails on "600x2". The npos test
         // must stay first, since the substr calls rely on a real position.
         if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 64 || h < 64 ||
             w > 16384 || h > 16384)
           return notA("--window-size", "a size WxH, 64 to 16384 pixels each way", v);
         o.windowSize = std::pair{w, h};
         return std::string();
       }},
      {"--frames", "a frame count",
       [](Options& o, const std::string& v) {
         int n = 0;
         // With n at least 1, windowOnly's test of o.frames holds whenever the option was given.
         if (!parseInt(v, n) || n < 1) return notA("--frames", "a frame count of 1 or more", v);
         o.frames = n;
         return std::string();
       }},
      {"--screenshot", "a file", [](Options& o, const std::string& v) { o.screenshot = v; return std::string(); }},
      {"--record-audio", "a file", [](Options& o, const std::string& v) { o.recordAudio = v; return std::string(); }},
      {"--record", "a file", [](Options& o, const std::string& v) { o.record = v; return std::string(); }},
  };
  return rules;
}

// Only an exact name matches, so a shortened option counts as unknown and gives null.
const OptionRule* ruleFor(const std::string& name) {
  for (auto& r : optionRules())
    if (name == r.name) return &r;
  return nullptr;
}

// What the options say together that none says alone.
std::string windowOnly(const Options& o) {
  if (o.headless && o.recordAudio) return "--record-audio needs the window, not --headless";
  if (o.headless && o.windowSize) return "--window-size needs the window, not --headless";
  // When both options are present, the message names --screenshot.
  if (o.headless && (o.frames || o.screenshot))
    return std::string(o.screenshot ? "--screenshot" : "--frames") + " needs the window, not --headless";
  return {};
}

}  // namespace

// Expects the words without the program's name. On success error is left empty; on failure it
// holds the message and no options come back. A repeated value option keeps its last value, so
// "--seed 1 --seed 2" gives 2. --help and --version only set flags, so a bad word after them still
// fails the parse.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    // Both `--opt VALUE` and `--opt=VALUE`, as with any desktop program.
    std::string a = args[i];
    // Kept apart from an empty string so that "--opt=" can be told from "--opt".
    std::optional<std::string> given;
    if (a.rfind("--", 0) == 0) {
      // Splits at the first equals sign only, so "--channel=a=b" passes "a=b" as the value.
      if (size_t eq = a.find('='); eq != std::string::npos) {
        given = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    const OptionRule* rule = ruleFor(a);
    if (!rule) {
      error = "unknown option \"" + a + "\" (see --help)";
      return std::nullopt;
    }
    std::string value;
    if (!rule->needs) {
      // Even an empty value is refused for a switch: "--demo=" is an error.
      if (given) {
        error = a + " takes no value, not \"" + *given + "\"";
        return std::nullopt;
      }
    } else if (given ? given->empty() : i + 1 >= args.size()) {
      // Reached by "--script=" with nothing behind the sign, and by "--script" as the last word.
      error = a + " needs " + rule->needs;
      return std::nullopt;
    } else {
      // Stepping i consumes the next word, whatever it looks like: "--script --demo" reads a
      // script named "--demo" and sets no demo mode.
      value = given ? *given : args[++i];
    }
    error = rule->apply(o, value);
    if (!error.empty()) return std::nullopt;
  }
  // Checked after the loop so that the order of the options does not matter: --headless may stand
  // before or after the option it conflicts with.
  error = windowOnly(o);
  if (!error.empty()) return std::nullopt;
  return o;
}

std::string versionText() { return std::string("monster-arena ") + MA_VERSION + "\n"; }

// With --data-dir the file lies directly in that folder; otherwise the store's own default folder
// is used.
std::filesystem::path prefsFile(const Options& o) {
  auto dir = o.dataDir ? *o.dataDir : eng::PrefStore::defaultDataDir();
  return dir / eng::PrefStore::kFileName;
}

}  // namespace app
