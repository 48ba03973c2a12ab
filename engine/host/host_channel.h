#pragma once
// The channel to the host application: methods of the host activity called by
// name with boxed arguments (text or 32-bit integer). The host's reports come
// back as messages sent by name to the scene object "SDKManager".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng::host {

using Arg = std::variant<std::string, int32_t>;

// The arguments as a JSON array in order: ["Banner1","",1200,-1].
std::string argsToJson(const std::vector<Arg>& args);

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  // Whether a host activity exists to receive calls.
  virtual bool hasActivity() const = 0;
  // Whether the game runs inside the Android host application.
  virtual bool isAndroidHost() const = 0;
  virtual std::optional<std::string> call(const std::string& method, const std::vector<Arg>& args) = 0;
};

// The channel the game talks to; none installed means no host activity.
HostChannel* channel();
void setChannel(HostChannel* c);

// Calls through the installed channel and tells every observer (the console
// prints each call); without a channel, returns nothing.
std::optional<std::string> callHost(const std::string& method, const std::vector<Arg>& args);
bool hostActivityExists();
// The installed channel when it has a host activity, else nullptr.
HostChannel* hostActivity();
// Whether the installed channel says the game runs inside the Android host.
bool runningOnAndroid();

using CallObserver = std::function<void(const std::string& method, const std::vector<Arg>& args)>;
int addCallObserver(CallObserver observer);
void removeCallObserver(int handle);

}  // namespace eng::host
