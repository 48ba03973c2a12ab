#include "app/game_main.h"

#include <cstdio>

namespace app {
int gameMain(int, char**) {
  std::puts("Monster Arena");
  return 0;
}
}  // namespace app
