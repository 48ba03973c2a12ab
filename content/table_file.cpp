#include "content/table_file.h"

#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace content {

std::string readTableFile(const std::filesystem::path& file) {
  try {
    return eng::assets::read(file, kMaxTableBytes);
  } catch (const eng::assets::AssetError& e) {
    throw ContentError(file.string() + ": cannot be read (" + e.what() + ")");
  }
}

namespace {

// Where the reader is in the document, as the tables name their fields
// ("missions[3].time"): kept up to date by the parser's callback, so that a
// number the library cannot hold is reported at its field.
class FieldTrail {
 public:
  bool event(nlohmann::json::parse_event_t ev, const nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (ev) {
      case E::object_start: levels_.push_back({false, {}, 0}); break;
      case E::array_start: levels_.push_back({true, {}, 0}); break;
      case E::key: if (!levels_.empty()) levels_.back().key = parsed.get<std::string>(); break;
      case E::object_end:
      case E::array_end:
        if (!levels_.empty()) levels_.pop_back();
        elementDone();
        break;
      case E::value: elementDone(); break;
    }
    return true;
  }
  std::string path() const {
    std::string out;
    for (const Level& l : levels_) {
      if (l.array)
        out += "[" + std::to_string(l.index) + "]";
      else
        out += (out.empty() ? "" : ".") + l.key;
    }
    return out.empty() ? "top level" : out;
  }

 private:
  struct Level {
    bool array;
    std::string key;
    size_t index;
  };
  void elementDone() {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
  }
  std::vector<Level> levels_;
};

}  // namespace

nlohmann::json parseTableJson(const std::string& text, const std::string& file) {
  FieldTrail trail;
  try {
    return nlohmann::json::parse(text, [&](int, nlohmann::json::parse_event_t ev, nlohmann::json& parsed) {
      return trail.event(ev, parsed);
    });
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(file + ": not valid JSON (" + e.what() + ")");
  } catch (const nlohmann::json::out_of_range& e) {
    // A number too large for a double (1e400) is not a parse error to the
    // library: named at its field, with the number as written.
    std::string what = e.what();
    size_t open = what.find('\''), close = what.rfind('\'');
    std::string number = open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : what;
    throw ContentError(file + ": " + trail.path() + ": number beyond a double (" + number + ")");
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(file + ": not a usable JSON value (" + e.what() + ")");
  }
}

}  // namespace content
