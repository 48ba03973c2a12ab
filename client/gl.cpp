/*
 * Holds the OpenGL function pointers and fills them by name through SDL; until load() has run they
 * are null.
 */
#include "client/gl.h"

#include <SDL.h>

namespace client::gl {

#define MA_GL_DEFINE(type, name) type name = nullptr;
MA_GL_FUNCTIONS(MA_GL_DEFINE)
#undef MA_GL_DEFINE

namespace {
bool g_loaded = false;
}

bool load(std::string& missing) {
// Stops at the first absent name, so pointers later in the list stay as they were.
#define MA_GL_LOAD(type, name)                                              \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));        \
  if (!name) {                                                              \
    missing = "gl" #name;                                                   \
    return false;                                                           \
  }
  MA_GL_FUNCTIONS(MA_GL_LOAD)
#undef MA_GL_LOAD
  g_loaded = true;
  return true;
}

bool loaded() { return g_loaded; }

}  // namespace client::gl
