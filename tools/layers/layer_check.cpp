/*
 * Reads layering rules from two markdown tables and reports the includes in a source tree that
 * break them. parseRules() turns the tables into Rules and throws on a malformed one; check()
 * gathers the source files under the layers' folders and passes each to checkFile(), which applies
 * both kinds of rule line by line. Places are compared as text, as paths relative to the root with
 * forward slashes, so a folder is told from a file by its closing slash.
 */
#include "tools/layers/layer_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace layers {

namespace fs = std::filesystem;

namespace {

std::string trim(std::string s) {
  // Taking an unsigned char matters: isspace is undefined for the negative values a plain char can
  // have.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The cells of a markdown table row ("| a | b |" -> {"a", "b"}); empty when the line is no row.
std::vector<std::string> cells(const std::string& line) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '|') return {};
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 1; i < t.size(); ++i) {
    // Every bar splits, even one inside backticks, so no cell can contain one. Empty cells between
    // bars are kept, which keeps the columns in place.
    if (t[i] == '|') {
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += t[i];
    }
  }
  // Covers a row without its closing bar: "| a | b" still gives two cells. With the bar, nothing
  // is left over here.
  if (!trim(cur).empty()) out.push_back(trim(cur));
  return out;
}

std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = cell.find('`', at)) != std::string::npos) {
    size_t end = cell.find('`', at + 1);
    // A backtick without a partner ends the search, and the text after it is ignored.
    if (end == std::string::npos) break;
    out.push_back(cell.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

// The body rows of the table whose header row is `header` (lower case).
std::vector<std::vector<std::string>> table(const std::vector<std::string>& lines, const std::vector<std::string>& header) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto head = cells(lines[i]);
    for (auto& h : head) h = lower(h);
    // The whole header must match, cell by cell and in number. The first table that does is used,
    // and later ones are not looked at.
    if (head != header) continue;
    std::vector<std::vector<std::string>> rows;
    // Starts two lines down to step over the row of dashes under the header. The first line that
    // is no row ends the table.
    for (size_t j = i + 2; j < lines.size(); ++j) {
      auto row = cells(lines[j]);
      if (row.empty()) break;
      if (row.size() != header.size())
        throw std::runtime_error("a row of the \"" + header[0] + "\" table has " + std::to_string(row.size()) +
                                 " cells, not " + std::to_string(header.size()) + ": " + lines[j]);
      rows.push_back(row);
    }
    // An empty table would leave nothing to check, so it is an error just like a missing one.
    if (rows.empty()) throw std::runtime_error("the \"" + header[0] + "\" table has no rows");
    return rows;
  }
  std::string want = "|";
  for (auto& h : header) want += " " + h + " |";
  throw std::runtime_error("no table headed " + want);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Where `path` lies: a folder rule ("client/") holds everything under it, a file rule itself.
bool within(const std::string& path, const std::string& place) {
  return place.back() == '/' ? startsWith(path, place) : path == place;
}

// The layer whose folder holds `path` most closely, or null.
const Layer* layerOf(const Rules& r, const std::string& path) {
  const Layer* best = nullptr;
  size_t bestLen = 0;
  for (auto& l : r.layers)
    for (auto& f : l.folders)
      if (startsWith(path, f) && f.size() > bestLen) {
        best = &l;
        bestLen = f.size();
      }
  return best;
}

bool sourceFile(const fs::path& p) {
  static const char* kinds[] = {".h", ".hpp", ".cpp", ".cc", ".inc"};
  std::string ext = p.extension().string();
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return ext == k; });
}

// The file a quoted include names, relative to the root: beside the includer
// first, then from the root; "" when neither exists (a generated header).
std::string resolve(const fs::path& root, const fs::path& includer, const std::string& name) {
  std::error_code ec;
  for (const fs::path& base : {includer.parent_path(), root}) {
    // Normalizing turns "client/../shared/a.h" into "shared/a.h", so the folder prefixes can match
    // it.
    fs::path p = (base / name).lexically_normal();
    if (!fs::is_regular_file(p, ec)) continue;
    fs::path rel = p.lexically_relative(root);
    // A file outside the root gives a path that starts with "..", and no rule speaks of those.
    // `root` must already be absolute and normalized, because this comparison works on text alone.
    if (rel.empty() || startsWith(rel.generic_string(), "..")) continue;
    return rel.generic_string();
  }
  return {};
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (auto& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Tests each include twice: by the layers of the two files, then by the header table. One line can
// give several violations.
void checkFile(const fs::path& root, const fs::path& file, const Rules& rules, std::vector<Violation>& out) {
  const std::string rel = file.lexically_relative(root).generic_string();
  const Layer* own = layerOf(rules, rel);
  std::ifstream in(file);
  // The # must come first on the line apart from blanks, so an include behind // is not matched.
  // Lines are read singly, without regard to block comments or #if.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    const bool quoted = m[1] == "\"";
    const std::string name = m[2];
    // Only quoted includes are looked up as files. Those in angle brackets skip the layer rule and
    // meet the header table under their written name.
    const std::string target = quoted ? resolve(root, file, name) : std::string();
    if (own && !target.empty()) {
      const Layer* to = layerOf(rules, target);
      // A layer may always include itself, and a target that lies in no layer is not judged.
      if (to && to != own &&
          std::none_of(own->mayInclude.begin(), own->mayInclude.end(),
                       [&](const std::string& n) { return n == to->name || n == "*"; }))
        out.push_back({rel, number, name, "`" + own->name + "` may not include `" + to->name + "` (layer table)"});
    }
    for (auto& h : rules.headers) {
      bool named = std::any_of(h.patterns.begin(), h.patterns.end(), [&](const std::string& p) {
        // Tests the written name and the resolved path, so a header included by its short name
        // from the same folder is still recognized.
        return globMatch(p, name) || (!target.empty() && globMatch(p, target));
      });
      if (!named) continue;
      if (std::none_of(h.onlyIn.begin(), h.onlyIn.end(), [&](const std::string& place) { return within(rel, place); }))
        out.push_back({rel, number, name, "only in " + joined(h.onlyIn) + " (header table)"});
    }
  }
}

}  // namespace

// A star matches any run of characters, slashes included. For "a*c" on "abcc", the star first
// takes "b" and the c matches too early; the match then goes back, lets the star take "bc" and
// succeeds.
bool globMatch(std::string_view pattern, std::string_view text) {
  // Iterative match with one backtrack point for the last star.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // The last star takes one character more, and the rest of the pattern is tried again from
      // there.
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Needs both tables and throws when one is missing, empty or malformed, so a returned Rules has at
// least one layer and one header rule.
Rules parseRules(const std::string& markdown) {
  std::vector<std::string> lines;
  std::istringstream in(markdown);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  Rules r;
  for (auto& row : table(lines, {"layer", "folders", "may include"})) {
    Layer l;
    auto names = backticked(row[0]);
    if (names.empty()) throw std::runtime_error("a layer row names no layer in backticks: | " + row[0] + " |");
    l.name = names.front();
    for (auto f : backticked(row[1])) {
      // The slash keeps `client` from also matching a folder such as client2.
      if (f.back() != '/') f += '/';
      l.folders.push_back(f);
    }
    if (l.folders.empty()) throw std::runtime_error("layer `" + l.name + "` has no folder");
    l.mayInclude = backticked(row[2]);
    // Stored unfiltered, since a row may name a layer that a later row defines. The names are
    // sorted out once all layers are known.
    r.layers.push_back(l);
  }
  // Only names of layers (and `*`) count in "may include"; other code in backticks explains.
  for (auto& l : r.layers)
    std::erase_if(l.mayInclude, [&](const std::string& n) {
      return n != "*" && std::none_of(r.layers.begin(), r.layers.end(), [&](const Layer& k) { return k.name == n; });
    });
  for (auto& row : table(lines, {"headers", "only in"})) {
    HeaderRule h;
    h.patterns = backticked(row[0]);
    // Places are kept as written, unlike the layer folders: without a closing slash, an entry
    // means one single file.
    h.onlyIn = backticked(row[1]);
    if (h.patterns.empty() || h.onlyIn.empty())
      throw std::runtime_error("a header row needs headers and places in backticks: | " + row[0] + " | " + row[1] + " |");
    r.headers.push_back(h);
  }
  return r;
}

std::vector<Violation> check(const fs::path& where, const Rules& rules) {
  const fs::path root = fs::absolute(where).lexically_normal();
  std::vector<fs::path> files;
  for (auto& l : rules.layers)
    for (auto& f : l.folders) {
      std::error_code ec;
      fs::path dir = root / f;
      // A layer folder that does not exist is skipped without an error.
      if (!fs::is_directory(dir, ec)) continue;
      for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file(ec) && sourceFile(it->path())) files.push_back(it->path().lexically_normal());
    }
  // Directory order is unspecified, so sorting makes the report repeatable. It also puts equal
  // paths side by side for unique(), as a folder nested in another layer's folder is walked twice.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<Violation> out;
  for (auto& f : files) checkFile(root, f, rules, out);
  return out;
}

}  // namespace layers
