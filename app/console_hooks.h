#pragma once
// Where the console meets the platform facilities (UI, input, host, bot).
#include <functional>
#include <string>

#include "app/options.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace app::hooks {

// Installs the run's stand-ins (desktop host, link opener, autoplay) before the
// scenes are registered; `emit` adds a transcript line.
void beforeScenes(eng::Engine& e, const Options& o, std::function<void(const std::string&)> emit);
void afterRun();

// A tap on the button of `o`; false with the reason when it was ignored.
bool click(eng::GameObject* o, std::string& why);
bool text(eng::GameObject* o, std::string& out);
bool value(eng::GameObject* o, double& out);
bool enabled(eng::GameObject* o, bool& out);

float getAxis(eng::Engine& e, const std::string& name);
void setAxis(eng::Engine& e, const std::string& name, float v);
void pressBack(eng::Engine& e);

}  // namespace app::hooks
