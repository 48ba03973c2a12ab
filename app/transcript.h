#pragma once
// The transcript a scripted run writes (console, or window with --script): the
// command answers, and, in the order things happen, every log line, host call,
// scene load and opened link.
#include <functional>
#include <string>

namespace eng {
class Engine;
}

namespace app {

// A line as it is printed: line breaks inside it written as \n and \r, so that
// no value (a label's text, a saved key) can start a line of its own.
std::string transcriptLine(const std::string& line);

// While it lives, every log line ("log LEVEL TEXT") and host call ("host METHOD
// ARGS") goes to `emit`.
class TranscriptWatch {
 public:
  explicit TranscriptWatch(std::function<void(const std::string&)> emit);
  ~TranscriptWatch();
  TranscriptWatch(const TranscriptWatch&) = delete;
  TranscriptWatch& operator=(const TranscriptWatch&) = delete;

 private:
  int logSink_ = 0;
  int hostObserver_ = 0;
};

// "scene loaded N" for every scene load of `e`.
void watchSceneLoads(eng::Engine& e, std::function<void(const std::string&)> emit);

}  // namespace app
