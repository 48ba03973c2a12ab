#pragma once
// Command-line options of the game binary (the game and its automation console).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "gameplay/Autoplay.h"
#include "hostbridge/run_setup.h"

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;                           // --version
  std::optional<std::string> script;              // --script FILE; standard input otherwise
  std::optional<std::filesystem::path> dataDir;   // --data-dir DIR
  int scene = 0;                                  // --scene N
  bool autoplay = false;                          // --autoplay
  float skill = gameplay::kMiddlingSkill;         // --skill S: the bot's, 0 novice to 1 expert
  uint32_t seed = 1;                              // --seed N: the bot's dice
  hostbridge::RunSetup host;                      // --channel, --no-host, --demo, --ads
  bool adsGiven = false;                          // --ads was on the command line
  std::optional<std::string> screenshot;          // --screenshot FILE (window only)
  std::optional<int> frames;                      // --frames N (window only)
  bool fullscreen = false;                        // --fullscreen (window only)
  std::optional<std::pair<int, int>> windowSize;  // --window-size WxH (window only)
  std::optional<std::string> recordAudio;         // --record-audio FILE.wav (window only)
  std::optional<std::string> record;              // --record FILE: the run as a console script
};

// Returns the options, or nothing with `error` set.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string helpText();
std::string versionText();  // "monster-arena VERSION\n"

// Where the preference file lives for these options.
std::filesystem::path prefsFile(const Options& o);

}  // namespace app
