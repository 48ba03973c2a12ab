#pragma once
// The automation console: the game run headless, driven by one command per
// line, answering with an ordered transcript. See docs/console.md.
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/options.h"

namespace eng {
class Engine;
class PrefStore;
class GameObject;
}  // namespace eng

namespace app {

// A malformed command, or an unknown PATH or TYPE.
class ConsoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Console {
 public:
  Console(std::ostream& out, std::ostream& err);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Builds the store, the host stand-in and the scenes, then the start scene.
  void start(const Options& options);
  // Registers more scenes after the game's own (test fixtures); call before start.
  void setExtraScenes(std::function<void(eng::Engine&)> registrar);
  // Runs the script to its end; returns the exit status (0, or 2 after a console error).
  int run(std::istream& script);
  // One command. Returns false when the console ends (quit, or the game ended itself).
  // Throws ConsoleError.
  bool execute(const std::string& line);

  eng::Engine& engine();
  eng::PrefStore& prefs();
  // Ends the run: the store is persisted and flushed, observers removed.
  void shutdown();

 private:
  void emit(const std::string& line);
  void runFrames(long n);
  bool checkQuit();
  eng::GameObject* object(const std::string& path);

  std::ostream& out_;
  std::ostream& err_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads every content table once; throws ConsoleError naming the file and field.
void checkContentTables();

// The game binary's console entry: options already parsed.
int runConsole(const Options& options);

}  // namespace app
