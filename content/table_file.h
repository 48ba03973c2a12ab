#pragma once
// Reading a content table through the asset reader (engine/core/assets.h) and
// parsing it as JSON. Every way a file can
// fail (missing, a folder or a FIFO in its place, too large, not JSON, a number
// beyond a double) is a ContentError that names the file.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "content/menu_data.h"  // ContentError

namespace content {

// The largest table we read; the shipped ones are a few kilobytes.
inline constexpr size_t kMaxTableBytes = 4u << 20;

// The whole file. Only a regular file is read, and opening never waits (a FIFO
// in place of a table is refused at once instead of hanging the start).
std::string readTableFile(const std::filesystem::path& file);

// The text as JSON; `file` names it in the error.
nlohmann::json parseTableJson(const std::string& text, const std::string& file);

}  // namespace content
