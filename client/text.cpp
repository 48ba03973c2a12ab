/*
 * Turns strings into cached GL textures. A request enters through get(), which on a cache miss has
 * build() decode the UTF-8, pick a face for each code point, break the text into lines, bound its
 * size, draw the glyphs on an SDL surface and upload their coverage. Layout works on indexes into
 * the decoded code points and measures through a callback, so it needs neither fonts nor GL. A
 * frame counter shared by get() and endFrame() ages textures out, while opened fonts stay open
 * until the destructor, which needs the GL context still current to free textures.
 */
#include "client/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "client/asset_reader.h"
#include "client/gl.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace client {

namespace {

// The system's font folders, after the game's own assets: a developer's face
// asked for by name, or a build whose assets lack a font.
const char* const kFontDirs[] = {
    "/usr/share/fonts/truetype/lato",
    "/usr/share/fonts/opentype/bebas-neue",
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/truetype",
    "/usr/share/fonts",
    "/usr/local/share/fonts",
};

// Tries a real open, the same route font() takes later, and drops the error because a miss is
// normal during a search.
bool assetExists(const std::filesystem::path& p) {
  std::string error;
  SDL_RWops* rw = openAsset(p, error);
  if (rw) SDL_RWclose(rw);
  return rw != nullptr;
}

// The first of `names` found: in $MA_FONT_DIR, then the asset folder's fonts/
// (read through the asset reader: an APK's assets, a browser's files), then the
// system's folders.
std::string findFont(const std::vector<std::string>& names) {
  std::vector<std::filesystem::path> dirs;
  if (const char* dir = SDL_getenv("MA_FONT_DIR")) dirs.emplace_back(dir);
  if (auto assets = eng::assets::folder()) dirs.push_back(*assets / "fonts");
  for (const char* dir : kFontDirs) dirs.emplace_back(dir);
  // Folders are the outer loop, so an earlier folder beats an earlier name: DejaVuSans.ttf in
  // $MA_FONT_DIR wins over Lato-Bold.ttf in the assets.
  for (const auto& dir : dirs)
    for (const auto& n : names)
      if (std::filesystem::path p = dir / n; assetExists(p)) return p.string();
  return {};
}

// Code points that may start a new line on their own (ideographs, kana, hangul, CJK punctuation).
bool breaksAlone(char32_t c) { return c >= 0x2E80 && c <= 0xFFEF; }
// Line feeds are absent because layoutText() splits on them first. The ideographic space U+3000
// falls under breaksAlone() instead, so it is not trimmed at line ends.
bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

// Frames an unused text keeps its texture.
constexpr uint64_t kKeepFrames = 120;

}  // namespace

TextRenderer::TextRenderer() {
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      eng::log::error(std::string("text: SDL_ttf could not start: ") + TTF_GetError());
      // Both paths stay empty, so available() is false and get() returns null for every text.
      return;
    }
  }
  ttfStarted_ = true;
  // The game's text face (Lato, in its assets); DejaVu where it is missing.
  mainPath_ = findFont({"Lato-Bold.ttf", "DejaVuSans.ttf"});
  fallbackPath_ = findFont({kCjkFont, "wqy-microhei.ttc", "wqy-zenhei.ttc"});
  if (mainPath_.empty()) {
    // Without DejaVu the fallback face still draws Latin text.
    mainPath_ = fallbackPath_;
    eng::log::error("text: neither Lato-Bold.ttf nor DejaVuSans.ttf found in the assets' fonts folder");
  }
  if (fallbackPath_.empty())
    eng::log::warning(std::string("text: ") + kCjkFont + " not found; Chinese texts show empty boxes");
}

TextRenderer::~TextRenderer() {
  if (gl::loaded())
    for (auto& [k, e] : cache_)
      if (e.tex.texture) gl::DeleteTextures(1, &e.tex.texture);
  cache_.clear();
  // Failed opens are stored as null. Fonts have to be closed before TTF_Quit() shuts down the
  // library they depend on.
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

// A font is opened at one fixed size, hence the size in the key. A failed open is remembered as
// null, so it is tried and logged once per path and size. The map owns the result; callers must
// not close it.
TTF_Font* TextRenderer::font(const std::string& path, int size) {
  if (path.empty()) return nullptr;
  auto key = std::make_pair(path, size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string error;
  TTF_Font* f = nullptr;
  if (SDL_RWops* rw = openAsset(path, error)) {
    f = TTF_OpenFontRW(rw, 1, size);  // the font reads from rw while open, and closes it
    if (!f) error = TTF_GetError();
  }
  if (!f) eng::log::error("text: cannot open " + path + ": " + error);
  fonts_[key] = f;
  return f;
}

// Remembers the answer, including the fall back to the main face, so the folders are searched once
// per name. A name containing a slash is never searched and gets the main face.
std::string TextRenderer::facePath(const std::string& face) {
  if (face.empty()) return mainPath_;
  auto it = facePaths_.find(face);
  if (it != facePaths_.end()) return it->second;
  std::string p = face.find('/') == std::string::npos ? findFont({face + ".ttf", face + ".otf", face + ".ttc", face}) : std::string();
  if (p.empty()) p = mainPath_;
  facePaths_[face] = p;
  return p;
}

// The pointer aims into a map node: later insertions leave it valid, but endFrame() may erase the
// entry once it goes unused, so ask again each frame rather than keep it.
const TextTexture* TextRenderer::get(const std::string& text, int pixelSize, int wrapWidth, HAlign align,
                                     const std::string& face) {
  if (text.empty() || !available() || !gl::loaded()) return nullptr;
  // Clamping comes before the key is made, so sizes 0 and -5 both become 1 and share one entry.
  pixelSize = std::clamp(pixelSize, 1, 512);
  wrapWidth = std::max(0, wrapWidth);
  Key key{text, pixelSize, wrapWidth, static_cast<int>(align), face};
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    Entry e;
    // A failed build is cached too, with texture 0, so a text that cannot be drawn is not rebuilt
    // every frame while it is still asked for.
    e.tex = build(text, pixelSize, wrapWidth, align, facePath(face));
    it = cache_.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.tex.texture ? &it->second.tex : nullptr;
}

void TextRenderer::endFrame() {
  ++frame_;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A text last used at frame 10 survives frame 130 (a difference of 120) and is freed when the
    // counter reaches 131.
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.tex.texture) gl::DeleteTextures(1, &it->second.tex.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

// Example at 10 pixels per code point, "ab cd ef" wrapped at 50: "ab cd" measures 50 and stays,
// adding "ef" makes 80, so the lines are [0,5) and [6,8). Their widths are 50 and 20, and centring
// puts the second at x = 15.
TextLayout layoutText(const std::vector<char32_t>& cps, int wrap, HAlign align,
                      const std::function<int(size_t, size_t)>& widthOf) {
  TextLayout out;
  auto visibleEnd = [&](size_t b, size_t e) {
    while (e > b && isSpace(cps[e - 1])) --e;
    return e;
  };
  size_t para = 0;
  // The test is <= so that an empty last paragraph still gets its line: "a\n" yields [0,1) and
  // [2,2).
  while (para <= cps.size()) {
    size_t paraEnd = para;
    while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;
    size_t lineStart = para;
    size_t i = para;
    size_t lastFit = para;  // end of the last token that fits
    while (i < paraEnd) {
      // One token: a word with its trailing blanks, or one ideograph.
      size_t t = i;
      // Each pass moves on by at least one code point. Blanks opening a paragraph give a token
      // without a word, and the blank loop below steps over them.
      if (breaksAlone(cps[t])) {
        ++t;
      } else {
        while (t < paraEnd && !isSpace(cps[t]) && !breaksAlone(cps[t])) ++t;
      }
      size_t tokenEnd = t;
      while (t < paraEnd && isSpace(cps[t])) ++t;
      // The width is taken without the token's trailing blanks, so a blank hanging over the edge
      // forces no break. Requiring lastFit > lineStart keeps a line's first token in place however
      // wide it is, instead of emitting an empty line before it.
      if (wrap > 0 && lastFit > lineStart && widthOf(lineStart, tokenEnd) > wrap) {
        out.lines.push_back(TextLine{lineStart, visibleEnd(lineStart, lastFit), 0, 0});
        lineStart = i;
      }
      lastFit = t;
      i = t;
    }
    out.lines.push_back(TextLine{lineStart, visibleEnd(lineStart, paraEnd), 0, 0});
    para = paraEnd + 1;
  }
  // Measured over the trimmed ranges, so trailing blanks do not push centred or right-aligned
  // lines aside.
  for (auto& l : out.lines) l.width = widthOf(l.begin, l.end);
  alignLines(out, align);
  return out;
}

// Works from the line widths alone, so it can be run again after lines are cut. The minimum of 1
// keeps a blank text from asking for a surface of zero width.
void alignLines(TextLayout& layout, HAlign align) {
  layout.width = 1;
  for (auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
  for (auto& l : layout.lines)
    l.x = align == HAlign::Left ? 0 : align == HAlign::Right ? layout.width - l.width : (layout.width - l.width) / 2;
}

void boundLayout(TextLayout& layout, int lineHeight, int maxSide, HAlign align,
                 const std::function<int(size_t, size_t)>& widthOf) {
  const size_t maxLines = static_cast<size_t>(std::max(1, maxSide / std::max(1, lineHeight)));
  bool changed = layout.lines.size() > maxLines;
  if (changed) layout.lines.resize(maxLines);
  for (auto& l : layout.lines) {
    if (l.width <= maxSide) continue;
    // The longest start of the line that fits: its width grows with its end.
    size_t lo = l.begin, hi = l.end;
    while (lo < hi) {
      // Rounding up matters: with hi = lo + 1, a mid rounded down would equal lo and the search
      // would never end. If not even one code point fits, the line becomes empty.
      size_t mid = lo + (hi - lo + 1) / 2;
      if (widthOf(l.begin, mid) <= maxSide) lo = mid; else hi = mid - 1;
    }
    l.end = lo;
    l.width = widthOf(l.begin, l.end);
    changed = true;
  }
  // The widest line may have been dropped or shortened, which moves the left edge of the others.
  if (changed) alignLines(layout, align);
}

namespace {

// Which face draws each code point: 0 the main face, 1 the fallback for glyphs the main face lacks.
std::vector<int> facesFor(const std::vector<char32_t>& cps, TTF_Font* const fonts[2], bool& fallbackUsed) {
  std::vector<int> faceOf(cps.size(), 0);
  fallbackUsed = false;
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (c < 0x20 || isSpace(c)) continue;
    // The plain call takes 16 bits, so a code point such as U+1F600 would be cut to U+F600 and the
    // wrong glyph tested.
    bool inMain = c <= 0xFFFF ? TTF_GlyphIsProvided(fonts[0], static_cast<Uint16>(c)) != 0
                              : TTF_GlyphIsProvided32(fonts[0], static_cast<Uint32>(c)) != 0;
    // build() may put the fallback in both slots, in which case there is nothing to switch to. A
    // glyph neither face has stays with face 0.
    if (!inMain && fonts[1] && fonts[1] != fonts[0] && TTF_GlyphIsProvided32(fonts[1], static_cast<Uint32>(c))) {
      faceOf[i] = 1;
      fallbackUsed = true;
    }
  }
  return faceOf;
}

// SDL_ttf draws a string with a single font, so mixed text is split. Measuring and drawing both go
// through runsOf(), which keeps line widths in step with the pixels drawn.
struct Run {
  int face;
  std::string utf8;
};

// [b, e) in runs of one face each.
std::vector<Run> runsOf(const std::vector<char32_t>& cps, const std::vector<int>& faceOf, size_t b, size_t e) {
  std::vector<Run> runs;
  for (size_t i = b; i < e; ++i) {
    if (runs.empty() || runs.back().face != faceOf[i]) runs.push_back(Run{faceOf[i], {}});
    runs.back().utf8 += eng::encodeUtf8(cps[i]);
  }
  return runs;
}

// White glyphs with their coverage in alpha, rows top first.
struct GlyphImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

GlyphImage rasterise(const std::vector<char32_t>& cps, const std::vector<int>& faceOf, const TextLayout& layout,
                     TTF_Font* const fonts[2], int ascent, int lineHeight) {
  GlyphImage img;
  const int width = layout.width;
  const int height = std::max(1, lineHeight * static_cast<int>(layout.lines.size()));
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // The empty rgba tells build() that there is nothing to upload.
  if (!target) return img;
  SDL_FillRect(target, nullptr, 0);
  const SDL_Color white{255, 255, 255, 255};
  for (size_t li = 0; li < layout.lines.size(); ++li) {
    const TextLine& l = layout.lines[li];
    int x = l.x;
    const int y = static_cast<int>(li) * lineHeight;
    for (auto& r : runsOf(cps, faceOf, l.begin, l.end)) {
      if (r.utf8.empty()) continue;
      SDL_Surface* s = TTF_RenderUTF8_Blended(fonts[r.face], r.utf8.c_str(), white);
      if (!s) continue;
      SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      if (!conv) continue;
      // Copies pixels with their alpha as they are; blending would mix them with the target.
      SDL_SetSurfaceBlendMode(conv, SDL_BLENDMODE_NONE);
      // Puts every face on one baseline: with a line ascent of 40 and a face ascent of 32, the run
      // starts 8 pixels lower.
      SDL_Rect dst{x, y + ascent - TTF_FontAscent(fonts[r.face]), conv->w, conv->h};
      SDL_BlitSurface(conv, nullptr, target, &dst);
      x += conv->w;
      SDL_FreeSurface(conv);
    }
  }
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  SDL_LockSurface(target);
  for (int yy = 0; yy < height; ++yy) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) + yy * target->pitch);
    for (int xx = 0; xx < width; ++xx) {
      size_t o = (static_cast<size_t>(yy) * width + xx) * 4;
      // Transparent pixels are white too, so linear filtering at glyph edges does not pull in a
      // dark fringe.
      img.rgba[o] = img.rgba[o + 1] = img.rgba[o + 2] = 255;
      img.rgba[o + 3] = static_cast<uint8_t>(row[xx] >> 24);
    }
  }
  SDL_UnlockSurface(target);
  SDL_FreeSurface(target);
  return img;
}

unsigned upload(const GlyphImage& img) {
  unsigned texture = 0;
  gl::GenTextures(1, &texture);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without this
  // the texture would be incomplete.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

// Every failure returns a TextTexture with texture 0, which get() turns into null.
TextTexture TextRenderer::build(const std::string& text, int size, int wrap, HAlign align, const std::string& path) {
  TextTexture out;
  TTF_Font* fonts[2] = {font(path, size), font(fallbackPath_, size)};
  if (!fonts[0]) fonts[0] = fonts[1];
  if (!fonts[0]) return out;

  std::vector<char32_t> cps = eng::decodeUtf8(text);
  // No screen shows more; a text of megabytes would cost seconds to measure.
  if (cps.size() > kMaxTextCodePoints) cps.resize(kMaxTextCodePoints);
  std::replace(cps.begin(), cps.end(), char32_t('\t'), char32_t(' '));
  bool fallbackUsed = false;
  const std::vector<int> faceOf = facesFor(cps, fonts, fallbackUsed);
  // A run that SDL_ttf cannot measure counts as zero width.
  auto widthOf = [&](size_t b, size_t e) {
    int w = 0;
    for (auto& r : runsOf(cps, faceOf, b, e)) {
      int rw = 0, rh = 0;
      if (!r.utf8.empty() && TTF_SizeUTF8(fonts[r.face], r.utf8.c_str(), &rw, &rh) == 0) w += rw;
    }
    return w;
  };
  TextLayout layout = layoutText(cps, wrap, align, widthOf);

  int ascent = TTF_FontAscent(fonts[0]);
  int lineSkip = TTF_FontLineSkip(fonts[0]);
  int descent = -TTF_FontDescent(fonts[0]);
  // The fallback's metrics count only when it draws something, so text wholly in the main face
  // keeps its own line spacing.
  if (fallbackUsed && fonts[1]) {
    ascent = std::max(ascent, TTF_FontAscent(fonts[1]));
    lineSkip = std::max(lineSkip, TTF_FontLineSkip(fonts[1]));
    descent = std::max(descent, -TTF_FontDescent(fonts[1]));
  }
  // A line skip smaller than the glyphs' full extent would let lines overwrite each other: skip
  // 48, ascent 40 and descent 12 give 52.
  const int lineHeight = std::max(lineSkip, ascent + descent);
  // Has to come before rasterise(), which allocates its surface straight from the layout's size.
  boundLayout(layout, lineHeight, kMaxTextureSide, align, widthOf);
  const GlyphImage img = rasterise(cps, faceOf, layout, fonts, ascent, lineHeight);
  if (img.rgba.empty()) return out;
  out.texture = upload(img);
  out.width = img.width;
  out.height = img.height;
  out.lines = static_cast<int>(layout.lines.size());
  return out;
}

}  // namespace client
