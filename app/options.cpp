#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/commands.h"
#include "engine/prefs/pref_store.h"

namespace app {

namespace {
bool parseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool parseSkill(const std::string& s, float& out) {
  float v = 0.f;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v >= 0.f && v <= 1.f)) return false;
  out = v;
  return true;
}
bool parseSeed(const std::string& s, uint32_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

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
         "  --ad-interval S     the simulated host shows an interstitial at most once\n"
         "                      per S seconds, as advert mediation does (default 60;\n"
         "                      0 shows every one)\n"
         "  --fullscreen        window: start full screen (F11 or Alt+Enter switches)\n"
         "  --frames N          window: draw N frames of 1/60 s each, then exit\n"
         "  --screenshot FILE   window: save the last frame drawn as FILE (PNG; .bmp, .ppm)\n"
         "                      and exit (after 60 frames unless --frames says otherwise)\n"
         "  --record-audio FILE window: write the game's sound mix, as it is played, to\n"
         "                      FILE (16-bit mono WAV); counted runs mix it frame by frame\n"
         "  --help              print this help and exit\n"
         "  --version           print the game's name and version and exit\n"
         "\n"
         "Every option that takes a value takes it as --option VALUE or --option=VALUE.\n"
         "\n"
         "Commands (one a line; --headless, or the window with --script; docs/console.md):\n" +
         commandHelp();
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    // Both `--opt VALUE` and `--opt=VALUE`, as with any desktop program.
    std::string a = args[i];
    std::optional<std::string> given;
    if (a.rfind("--", 0) == 0) {
      if (size_t eq = a.find('='); eq != std::string::npos) {
        given = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    bool valueTaken = false;
    auto value = [&](const char* what) -> const std::string* {
      valueTaken = true;
      if (given) {
        if (given->empty()) {
          error = a + " needs " + what;
          return nullptr;
        }
        return &*given;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--script") {
      auto* v = value("a file");
      if (!v) return std::nullopt;
      o.script = *v;
    } else if (a == "--data-dir") {
      auto* v = value("a folder");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (a == "--scene") {
      auto* v = value("a scene index");
      if (!v) return std::nullopt;
      if (!parseInt(*v, o.scene) || o.scene < 0) {
        error = "--scene needs a scene index, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--skill") {
      auto* v = value("a skill from 0 to 1");
      if (!v) return std::nullopt;
      if (!parseSkill(*v, o.skill)) {
        error = "--skill needs a number from 0 to 1, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      auto* v = value("a seed");
      if (!v) return std::nullopt;
      if (!parseSeed(*v, o.seed)) {
        error = "--seed needs a whole number from 0 to 4294967295, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--channel") {
      auto* v = value("a channel name");
      if (!v) return std::nullopt;
      o.host.channel = *v;
    } else if (a == "--no-host") {
      o.host.noHost = true;
    } else if (a == "--demo") {
      o.host.demo = true;
    } else if (a == "--ads-need-init") {
      o.host.needsInit = true;
    } else if (a == "--ad-interval") {
      auto* v = value("a number of seconds");
      if (!v) return std::nullopt;
      char* end = nullptr;
      const double s = std::strtod(v->c_str(), &end);
      if (v->empty() || end != v->c_str() + v->size() || !std::isfinite(s) || s < 0) {
        error = "--ad-interval needs a number of seconds, 0 or more, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.host.interstitialInterval = s;
    } else if (a == "--ads") {
      auto* v = value("manual or auto");
      if (!v) return std::nullopt;
      o.adsGiven = true;
      if (*v == "manual") {
        o.host.autoAds = false;
      } else if (*v == "auto") {
        o.host.autoAds = true;
      } else {
        error = "--ads takes manual or auto, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--frames") {
      auto* v = value("a frame count");
      if (!v) return std::nullopt;
      int n = 0;
      if (!parseInt(*v, n) || n < 1) {
        error = "--frames needs a frame count of 1 or more, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--screenshot") {
      auto* v = value("a file");
      if (!v) return std::nullopt;
      o.screenshot = *v;
    } else if (a == "--record-audio") {
      auto* v = value("a file");
      if (!v) return std::nullopt;
      o.recordAudio = *v;
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return std::nullopt;
    }
    if (given && !valueTaken) {
      error = a + " takes no value, not \"" + *given + "\"";
      return std::nullopt;
    }
  }
  if (o.headless && o.recordAudio) {
    error = "--record-audio needs the window, not --headless";
    return std::nullopt;
  }
  if (o.headless && (o.frames || o.screenshot)) {
    error = std::string(o.screenshot ? "--screenshot" : "--frames") + " needs the window, not --headless";
    return std::nullopt;
  }
  return o;
}

std::string versionText() { return std::string("monster-arena ") + MA_VERSION + "\n"; }

std::filesystem::path prefsFile(const Options& o) {
  auto dir = o.dataDir ? *o.dataDir : eng::PrefStore::defaultDataDir();
  return dir / eng::PrefStore::kFileName;
}

}  // namespace app
