/*
 * Passes each log line to the sinks registered at that moment. addSink stores a callback in one
 * process-wide registry and returns its handle, removeSink drops it by that handle, and write
 * calls the sinks in turn. MemorySink is built on the same calls: it registers a callback that
 * appends to its own lines, which the query methods then scan.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>

namespace eng {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enum.
  return "info";
}

namespace log {
namespace {
struct Registry {
  // Handles only grow, so map order is the order of adding.
  std::map<int, Sink> sinks;
  int next = 1;
};
// Built on first use, so a sink can be added even during static initialisation.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

int addSink(Sink sink) {
  auto& r = registry();
  int h = r.next++;
  r.sinks.emplace(h, std::move(sink));
  return h;
}

// An unknown or already removed handle does nothing.
void removeSink(int handle) { registry().sinks.erase(handle); }

void write(LogLevel level, std::string_view text) {
  std::string line(text);
  // Copy: a sink may add or remove sinks while it runs.
  auto sinks = registry().sinks;
  // Running over the copy means a sink removed during this loop still gets this line, and one
  // added gets the next.
  for (auto& [h, s] : sinks) s(level, line);
}

int addStderrSink() {
  return addSink([](LogLevel level, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", logLevelName(level), text.c_str());
  });
}

MemorySink::MemorySink() {
  // The callback holds this, so the destructor must unregister it.
  handle_ = addSink([this](LogLevel level, const std::string& text) { lines_.push_back({level, text}); });
}
MemorySink::~MemorySink() { removeSink(handle_); }

std::vector<std::string> MemorySink::texts() const {
  std::vector<std::string> out;
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}
std::vector<std::string> MemorySink::texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}
bool MemorySink::contains(std::string_view text) const { return count(text) > 0; }
bool MemorySink::containsSubstring(std::string_view part) const {
  for (auto& l : lines_)
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}
int MemorySink::count(std::string_view text) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}
}  // namespace log
}  // namespace eng
