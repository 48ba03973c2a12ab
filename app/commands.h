#pragma once
// The automation commands, one table for the console and the window: each row is
// the command's name, its arguments as docs/console.md shows them, its help line
// and its handler. The dispatcher, --help and the docs test read the same rows;
// adding a command is one row and one handler.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"

namespace eng {
class Engine;
class PrefStore;
}  // namespace eng

namespace app {

class Recorder;

// The longest run one command may ask for: an hour of frames at 60 a second.
inline constexpr long kMaxFrames = 216000;
inline constexpr double kMaxWaitSeconds = 3600.0;
// A frame's time unless a command says otherwise, and the longest `frame DT` may ask.
inline constexpr float kFrameTime = 1.f / 60.f;
inline constexpr float kMaxFrameTime = 1.f;

// What the commands run against; the console and the window each provide one.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual eng::Engine& engine() = 0;
  virtual eng::PrefStore& prefs() = 0;
  // Adds a transcript line (one line: the host escapes line breaks).
  virtual void emit(const std::string& line) = 0;
  // One frame of `dt` seconds (the window also draws and shows it). False once
  // the run has ended: the game ended itself, or the window was closed.
  virtual bool frame(float dt) = 0;
  bool frame() { return frame(kFrameTime); }
  // Saves what the window shows now; ConsoleError where there is no window.
  virtual void screenshot(const std::string& file) = 0;
  // Whether the game has ended itself ("app quit" is emitted once when it has).
  virtual bool ended() = 0;
  // What the platform shows over the game at a screen point and would take a
  // finger's press there (the window's host adverts and dialogs); empty: nothing.
  virtual std::string coverAt(float /*x*/, float /*y*/) { return {}; }
  // The run's recorder (--record), or none.
  virtual Recorder* recorder() { return nullptr; }
};

// The words of one command line after its name.
class CommandArgs {
 public:
  CommandArgs(std::string_view command, std::string rest) : command_(command), rest_(std::move(rest)) {}
  std::string_view command() const { return command_; }
  // The next word; a word may be "quoted" to hold blanks. Empty at the end.
  std::string word();
  // Every word left, split at blanks.
  std::vector<std::string> words();
  // The rest of the line as a PATH (may hold blanks; outer quotes dropped).
  std::string path();
  // The rest of the line as it stands, trimmed.
  std::string rest();
  // ConsoleError unless nothing is left.
  void none();

 private:
  std::string_view command_;
  std::string rest_;
};

struct Command {
  std::string_view name;
  std::string_view args;  // e.g. "PATH X Y Z HEADING"; empty when it takes none
  std::string_view help;  // one line
  // Returns false to end the script (quit).
  bool (*run)(CommandHost& host, CommandArgs& args);
};

std::span<const Command> commands();
const Command* findCommand(std::string_view name);

// Runs one script line (comments and blank lines allowed). False once the script
// ends: `quit`, or the run ended. Throws ConsoleError.
bool executeCommand(CommandHost& host, const std::string& line);

// Whether a script line is an `expect` (which still runs once the game has
// ended itself: a recording's last lines check what the run came to).
bool isExpectLine(const std::string& line);

// Runs a query and returns what it printed without the query's own words in
// front, several lines joined by " | " (what `expect QUERY = ANSWER` compares).
std::string queryAnswer(CommandHost& host, const std::string& query);

// The command list as --help prints it.
std::string commandHelp();

// Number parsing shared by the handlers: ConsoleError naming `what` on anything
// but a whole number in range; floats must be finite.
long parseLong(const std::string& s, const char* what);
int32_t parseInt32(const std::string& s, const char* what);
float parseFiniteFloat(const std::string& s, const char* what);

// Opens a script file for ScriptReader; false with `error` for a folder or a file that cannot be opened.
bool openScript(const std::string& path, std::ifstream& in, std::string& error);
// The line without its leading and trailing blanks, as error messages show it.
std::string trimmed(const std::string& line);

// Reads a script line by line and tells its end apart from a read error: a
// folder, a device that never ends a line, a NUL byte (not a text file).
class ScriptReader {
 public:
  static constexpr size_t kMaxLine = 65536;
  explicit ScriptReader(std::istream& in) : in_(in) {}
  enum class Result { Line, End, Error };
  // The first line loses a UTF-8 byte-order mark, which editors on some systems
  // put at the start of a text file.
  Result next(std::string& line, std::string& error);

 private:
  Result readLine(std::string& line, std::string& error);
  std::istream& in_;
  bool first_ = true;
};

}  // namespace app
