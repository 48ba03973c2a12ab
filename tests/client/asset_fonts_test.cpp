// The fonts the game draws with come from its own assets, read through the
// asset reader. tests/client/hidden_fonts.sh runs these once more with the
// system's font folders hidden, so nothing can come from there.
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "client/asset_reader.h"
#include "client/text.h"
#include "engine/core/utf8.h"
#include "engine/core/assets.h"
#include "tests/client/client_fixture.h"

namespace {

namespace fs = std::filesystem;

fs::path assetFonts() { return eng::assets::folder().value_or(fs::path()) / "fonts"; }

using AssetFonts = client_test::WindowFixture;

TEST_F(AssetFonts, EveryFaceComesFromTheAssets) {
  if (std::getenv("MA_SYSTEM_FONTS_HIDDEN")) {
    // The hidden run really hides them.
    for (const char* d : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
      std::error_code ec;
      EXPECT_TRUE(!fs::exists(d, ec) || fs::is_empty(d, ec)) << d << " is visible";
    }
  }
  client::TextRenderer& t = client->text();
  EXPECT_EQ(t.mainFontPath(), (assetFonts() / "Lato-Bold.ttf").string());
  EXPECT_EQ(t.fallbackFontPath(), (assetFonts() / client::kCjkFont).string());

  const int size = 30;
  const client::TextTexture* lato = t.get("MONSTER ARENA", size);
  ASSERT_NE(lato, nullptr);
  const int latoWidth = lato->width;
  // The display face is asked for by name and found in the assets too: Bebas
  // Neue is a condensed face, well narrower than Lato's capitals.
  const client::TextTexture* bebas = t.get("MONSTER ARENA", size, 0, client::HAlign::Centre, "BebasNeue-Bold");
  ASSERT_NE(bebas, nullptr);
  EXPECT_LT(bebas->width, latoWidth * 85 / 100);
  // The host's Chinese toast: six full-width glyphs from the CJK subset.
  const client::TextTexture* zh = t.get("暂无广告资源", size);
  ASSERT_NE(zh, nullptr);
  EXPECT_GE(zh->width, 5 * size);
}

// Every Chinese character and symbol the game's sources can show is in the CJK
// subset; a new text needs tools/fonts/make_cjk_subset.py run again.
TEST(AssetFontCoverage, TheCjkSubsetHasEveryCharacterAndSymbolOfTheSources) {
  std::set<char32_t> wanted;
  for (const char* folder : {"app", "client", "content", "engine", "frontend", "gameplay", "hostbridge", "progress"}) {
    for (const auto& f : fs::recursive_directory_iterator(fs::path(MA_SOURCE_DIR) / folder)) {
      const auto ext = f.path().extension();
      if (!f.is_regular_file() || !(ext == ".cpp" || ext == ".h" || ext == ".json")) continue;
      std::ifstream in(f.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Symbols the Latin faces lack (the steering arrows) fall back to this face as well,
      // whether written as themselves or as \u escapes.
      auto want = [&](char32_t c) {
        if (c >= 0x2000 && c <= 0xFFEF && !(c >= 0xD800 && c <= 0xDFFF)) wanted.insert(c);
      };
      for (char32_t c : eng::decodeUtf8(text)) want(c);
      for (size_t at = text.find("\\u"); at != std::string::npos; at = text.find("\\u", at + 2)) {
        const std::string hex = text.substr(at + 2, 4);
        if (hex.size() == 4 && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
          want(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
      }
    }
  }
  ASSERT_FALSE(wanted.empty()) << "the host's toasts are Chinese";
  ASSERT_EQ(TTF_Init(), 0);
  std::string error;
  SDL_RWops* rw = client::openAsset(assetFonts() / client::kCjkFont, error);
  ASSERT_NE(rw, nullptr) << error;
  TTF_Font* font = TTF_OpenFontRW(rw, 1, 16);
  ASSERT_NE(font, nullptr) << TTF_GetError();
  for (char32_t c : wanted)
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) << eng::encodeUtf8(c) << " is missing";
  TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace
