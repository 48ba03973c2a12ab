#pragma once
// Text drawn with SDL_ttf from the fonts in the game's assets (fonts/ in the
// asset folder, read through client/asset_reader.h): Lato Bold for the game's
// own texts (Bebas Neue is the display face the UI skin asks for by name), and
// a Noto Sans CJK subset for any glyph they lack (the host's Chinese toasts and
// dialogs). The system's font folders are looked in last. Each
// distinct text, size and wrap width becomes one GL texture (white glyphs in
// the alpha channel, tinted when drawn), kept while it is in use.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace client {

// The CJK face in the assets (tools/fonts/make_cjk_subset.py cuts it).
inline constexpr const char* kCjkFont = "NotoSansCJKsc-Bold-Subset.otf";

enum class HAlign { Left, Centre, Right };

struct TextTexture {
  unsigned texture = 0;
  int width = 0;   // pixels
  int height = 0;
  int lines = 0;
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // False when not even the default face could be opened (texts are then not drawn).
  bool available() const { return !mainPath_.empty(); }

  // `face` empty means the default face; otherwise a font file's base name
  // ("BebasNeue-Bold") looked up as the default face is. Lines wrap at
  // `wrapWidth` pixels (0: only at line breaks). Null for an empty text.
  const TextTexture* get(const std::string& text, int pixelSize, int wrapWidth = 0, HAlign align = HAlign::Centre,
                         const std::string& face = {});

  // Frees textures unused for a number of frames; call once per drawn frame.
  void endFrame();
  size_t cachedCount() const { return cache_.size(); }

  // The font files in use, empty when absent.
  const std::string& mainFontPath() const { return mainPath_; }
  const std::string& fallbackFontPath() const { return fallbackPath_; }

 private:
  struct Entry {
    TextTexture tex;
    uint64_t lastUsed = 0;
  };
  using Key = std::tuple<std::string, int, int, int, std::string>;
  TTF_Font* font(const std::string& path, int size);
  std::string facePath(const std::string& face);
  // Lays the text out, rasterises it with the faces, then uploads it as a texture.
  TextTexture build(const std::string& text, int size, int wrap, HAlign align, const std::string& path);

  std::string mainPath_;
  std::string fallbackPath_;
  std::map<std::string, std::string> facePaths_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<Key, Entry> cache_;
  uint64_t frame_ = 0;
  bool ttfStarted_ = false;
};

// A text broken into lines: each line is [begin, end) of the code points, its
// trailing blanks left out, with its width and its left edge after alignment.
struct TextLine {
  size_t begin = 0;
  size_t end = 0;
  int width = 0;
  int x = 0;
};
struct TextLayout {
  std::vector<TextLine> lines;
  int width = 1;  // the widest line, at least one pixel
};

// Lays out `cps` without drawing anything: lines at each line feed, and, when
// `wrapWidth` > 0, greedy breaks at blanks and around ideographs (a word wider
// than the wrap width keeps a line of its own). `widthOf(b, e)` measures the
// code points [b, e) in pixels; the renderer measures with the fonts, tests
// with any rule they like.
TextLayout layoutText(const std::vector<char32_t>& cps, int wrapWidth, HAlign align,
                      const std::function<int(size_t, size_t)>& widthOf);

// A text texture is at most this many pixels on a side, and a text at most this
// many code points: what lies beyond is left out (a briefing of megabytes once
// asked for a texture of gigabytes).
inline constexpr int kMaxTextureSide = 4096;
inline constexpr size_t kMaxTextCodePoints = 8192;

// Keeps a layout within `maxSide` pixels both ways: the lines below the last
// that fits are dropped, a line too wide keeps its longest start that fits.
void boundLayout(TextLayout& layout, int lineHeight, int maxSide, HAlign align,
                 const std::function<int(size_t, size_t)>& widthOf);
// Sets the layout's width from its lines and each line's left edge.
void alignLines(TextLayout& layout, HAlign align);

}  // namespace client
