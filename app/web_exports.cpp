// What the browser page calls in the game by name (web/page.js).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "app/window_run.h"

extern "C" {
// One console command; its transcript lines joined by line breaks (a line
// itself never holds one). The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ma_console_run(const char* line) {
  static std::string out;
  out.clear();
  for (const auto& l : app::runPageCommand(line ? line : "")) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out.c_str();
}
}
#endif
