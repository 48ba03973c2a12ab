// The game's one entry point. SDL's header renames main to SDL_main where SDL
// itself starts the program (Android's activity calls it from libmain.so).
#include <SDL_main.h>

#include "app/game_main.h"

int main(int argc, char* argv[]) { return app::gameMain(argc, argv); }
