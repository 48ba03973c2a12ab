#include "content/table_file.h"

#include "engine/core/assets.h"

namespace content {

std::string readTableFile(const std::filesystem::path& file) {
  try {
    return eng::assets::read(file, kMaxTableBytes);
  } catch (const eng::assets::AssetError& e) {
    throw ContentError(file.string() + ": cannot be read (" + e.what() + ")");
  }
}

nlohmann::json parseTableJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(file + ": not valid JSON (" + e.what() + ")");
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double (1e400) is not a parse error to the library.
    throw ContentError(file + ": not a usable JSON value (" + e.what() + ")");
  }
}

}  // namespace content
