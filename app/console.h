#pragma once
// The automation console: the game run headless, driven by one command per
// line (app/commands.h), answering with an ordered transcript. See docs/console.md.
#include <functional>
#include <memory>
#include <vector>

#include "app/commands.h"
#include "app/options.h"

namespace app {

class Session;
class TranscriptWatch;
class Recorder;

class Console : private CommandHost {
 public:
  Console(std::ostream& out, std::ostream& err);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Starts the run's session, then the start scene. Throws ConsoleError.
  void start(const Options& options);
  // Registers more scenes after the game's own (test fixtures); call before start.
  void setExtraScenes(std::function<void(eng::Engine&)> registrar);
  // Runs the script to its end; returns the exit status (0, or 2 after a console
  // error or a script that cannot be read, 3 after an expect that failed, 128 +
  // the signal when the binary's run was stopped by SIGTERM or SIGINT).
  int run(std::istream& script, const std::string& scriptName = "standard input");
  // One command. Returns false when the console ends (quit, or the game ended itself).
  // Throws ConsoleError.
  bool execute(const std::string& line);

  eng::Engine& engine() override;
  eng::PrefStore& prefs() override;
  // Ends the run: the store is persisted and flushed, observers removed.
  void shutdown();

 private:
  void emit(const std::string& line) override;
  bool frame(float dt) override;
  void screenshot(const std::string& file) override;
  bool ended() override;
  void flushPending();
  // The run was stopped by a signal: says so, returns its exit status.
  int stopped();

  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<Session> session_;
  std::function<void(eng::Engine&)> extraScenes_;
  std::vector<std::string> pending_;  // lines produced while a command runs
  std::unique_ptr<TranscriptWatch> watch_;
  std::unique_ptr<Recorder> recorder_;  // --record
  Recorder* recorder() override { return recorder_.get(); }
  bool ended_ = false;
};

// The game binary's console entry: options already parsed.
int runConsole(const Options& options);

}  // namespace app
