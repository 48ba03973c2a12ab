/*
 * Turns engine events into one-line records for a caller's emit function: log texts and host calls
 * while a TranscriptWatch lives, scene loads through a listener that nothing here removes.
 */
#include "app/transcript.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/host_channel.h"

namespace app {

namespace {
// Lossy, unlike transcriptLine: "a\r\nb" becomes "a", two blanks, "b".
std::string oneLine(std::string s) {
  for (auto& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}
}  // namespace

std::string transcriptLine(const std::string& line) {
  std::string out;
  // A lower bound: each escaped break adds one character.
  out.reserve(line.size());
  for (char c : line) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

TranscriptWatch::TranscriptWatch(std::function<void(const std::string&)> emit) {
  // Both observers hold their own copy of emit, so whatever it points to must outlive this watch.
  logSink_ = eng::log::addSink([emit](eng::LogLevel level, const std::string& text) {
    emit(std::string("log ") + eng::logLevelName(level) + " " + oneLine(text));
  });
  hostObserver_ =
      eng::host::addCallObserver([emit](const std::string& method, const std::vector<eng::host::Arg>& args) {
        emit("host " + method + " " + eng::host::argsToJson(args));
      });
}

TranscriptWatch::~TranscriptWatch() {
  eng::host::removeCallObserver(hostObserver_);
  eng::log::removeSink(logSink_);
}

// Call before the start scene loads, or that load goes unreported.
void watchSceneLoads(eng::Engine& e, std::function<void(const std::string&)> emit) {
  e.addSceneLoadedListener([emit](int index) { emit("scene loaded " + std::to_string(index)); });
}

}  // namespace app
