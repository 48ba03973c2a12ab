/*
 * Feeds a script to an in-process console and splits what it printed into lines for tests to match
 * exactly. The script goes into a temp file first, because the console is given both its path and
 * a stream on it.
 */
#include "tests/support/console_run.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/console.h"
#include "tests/support/fixtures.h"

namespace testing_support {

bool ScriptRun::has(const std::string& line) const { return at(line) < lines.size(); }

size_t ScriptRun::at(const std::string& line) const {
  return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

std::string ScriptRun::transcript() const {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

ScriptRun runConsoleScript(const std::string& script, app::Options o, std::function<void(eng::Engine&)> extraScenes) {
  TempDir dir;
  auto file = dir.path() / "test.script";
  std::ofstream(file) << script;
  o.headless = true;
  if (!o.dataDir) o.dataDir = dir.path();
  o.script = file.string();
  std::ostringstream out, err;
  ScriptRun r;
  {
    // The inner scope destroys the console before its streams are read, so output written during
    // its teardown is captured too.
    app::Console c(out, err);
    if (extraScenes) c.setExtraScenes(std::move(extraScenes));
    c.start(o);
    std::ifstream in(file);
    r.status = c.run(in);
    c.shutdown();
  }
  std::istringstream s(out.str());
  for (std::string l; std::getline(s, l);) r.lines.push_back(l);
  r.err = err.str();
  return r;
}

}  // namespace testing_support
