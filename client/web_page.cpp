/*
 * Keeps the page's last reported lean and hidden flag, and the console callback, in variables
 * shared by the whole module, and passes the game's events out through small JavaScript snippets.
 * In the browser build the exported C functions at the end write the lean and the flag through the
 * setters, and the game reads them back through the getters. In other builds the outgoing calls
 * have empty bodies, so callers need no platform checks.
 */
#include "client/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace client {

namespace {
// Empty until the first report, so a caller can tell no reading from a level 0 degrees.
std::optional<float> g_tilt;
bool g_hidden = false;
PageConsole g_console;
}  // namespace

void setPageConsole(PageConsole console) { g_console = std::move(console); }

std::optional<float> pageTilt() { return g_tilt; }
void setPageTilt(float degrees) { g_tilt = degrees; }
bool pageHidden() { return g_hidden; }
void setPageHidden(bool hidden) { g_hidden = hidden; }

#ifdef __EMSCRIPTEN__
extern "C" void ma_page_runtime();  // web/library_page.js

// clang-format off
void pageFrameDrawn() { EM_ASM({ if (Module.onFrame) Module.onFrame(); }); }
void pageRunStarted() {
  ma_page_runtime();
  EM_ASM({ if (Module.onStarted) Module.onStarted(); });
}
void pageRunEnded(int status) { EM_ASM({ if (Module.onEnded) Module.onEnded($0); }, status); }
void pageStoreWritten() { EM_ASM({ if (Module.onSaved) Module.onSaved(); }); }
void pageVibrate(int ms) { EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, ms); }
// The host is asked in CSS pixels: at a device ratio of 3, the point (600, 300) goes out as (200,
// 100). Without a host object the answer is false.
bool pageCoversPoint(float x, float y) {
  return EM_ASM_INT({
    var host = window.monsterArenaHost;
    var r = window.devicePixelRatio || 1;
    return host && host.coversPoint($0 / r, $1 / r) ? 1 : 0;
  }, x, y) != 0;
}
// clang-format on
#else
void pageFrameDrawn() {}
void pageRunStarted() {}
void pageRunEnded(int) {}
void pageStoreWritten() {}
void pageVibrate(int) {}
bool pageCoversPoint(float, float) { return false; }
#endif

}  // namespace client

#ifdef __EMSCRIPTEN__
// What the page calls (web/page.js), by these names.
extern "C" {
EMSCRIPTEN_KEEPALIVE void ma_web_set_tilt(double degrees) { client::setPageTilt(static_cast<float>(degrees)); }
EMSCRIPTEN_KEEPALIVE void ma_web_set_hidden(int hidden) { client::setPageHidden(hidden != 0); }
// One console command; its transcript lines joined by line breaks (a line
// itself never holds one). The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ma_console_run(const char* line) {
  static std::string out;
  out.clear();
  // Calling an empty std::function is an error, so it is checked first.
  if (!client::g_console) return "console error: the game is not running";
  for (const auto& l : client::g_console(line ? line : "")) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out.c_str();
}
}
#endif
