// Writes the game's icon at every installed size:
//   ma_make_icon OUTDIR NAME  ->  OUTDIR/<N>x<N>/apps/NAME.png
#include <cstdio>
#include <filesystem>
#include <string>

#include "art/icon/icon_art.h"
#include "packaging/icon/png.h"

// Exit status 2 means wrong arguments, 1 a size that could not be written; the loop stops there
// and keeps the sizes already written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTDIR NAME\n", argv[0]);
    return 2;
  }
  for (int size : icon::kIconSizes) {
    std::string n = std::to_string(size);
    std::filesystem::path dir = std::filesystem::path(argv[1]) / (n + "x" + n) / "apps";
    std::error_code ec;
    // This overload reports failure through ec, which is tested first below, so nothing is drawn
    // without a folder.
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / (std::string(argv[2]) + ".png");
    if (ec || !icon::writePng(icon::drawIcon(size), file.string())) {
      std::fprintf(stderr, "ma_make_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
