#include "app/game_main.h"

int main(int argc, char** argv) { return app::gameMain(argc, argv); }
