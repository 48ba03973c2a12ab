#include "client/platform.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <SDL_hints.h>
#include <SDL_system.h>

#include "engine/host/jni_channel.h"
#endif

namespace client {

PlatformHost platformHost() {
  PlatformHost p;
#ifdef __ANDROID__
  // SDL's activity runs our main on its own Java thread; the VM it lives in is
  // the host app's, and the files folder is the app's private storage.
  p.javaVm = eng::host::javaVmOf(SDL_AndroidGetJNIEnv());
  // The back key reaches the game (its back/quit flow) instead of ending the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (const char* dir = SDL_AndroidGetInternalStoragePath()) p.filesDir = std::filesystem::path(dir);
#endif
  return p;
}

}  // namespace client
