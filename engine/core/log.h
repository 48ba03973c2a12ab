#pragma once
// Engine log: three levels, any number of sinks. Process-wide so that every
// layer (and every test) can watch the same stream.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "info", "warning", "error"

namespace log {
using Sink = std::function<void(LogLevel, const std::string&)>;

// Returns a handle for removeSink.
int addSink(Sink sink);
void removeSink(int handle);

void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warning(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

// The client's default: every line to stderr as "[level] text".
int addStderrSink();

// Keeps lines in memory; tests read them back. Removes itself when destroyed.
class MemorySink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  MemorySink();
  ~MemorySink();
  MemorySink(const MemorySink&) = delete;
  MemorySink& operator=(const MemorySink&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> texts() const;
  std::vector<std::string> texts(LogLevel level) const;
  bool contains(std::string_view text) const;  // exact line match
  bool containsSubstring(std::string_view part) const;
  int count(std::string_view text) const;  // exact line matches
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int handle_;
};
}  // namespace log
}  // namespace eng
