#pragma once
// The channel to the host application: methods of the host activity called by
// name with boxed arguments (text or 32-bit integer), each with its signature.
// The host's reports come back as messages sent by name to the scene object
// "SDKManager", through the inbox (engine/host/inbox.h), on the main thread.
//
// Two channels stand behind this seam: the desktop host simulator
// (desktop_host.h) and the JNI channel to a real Java host (jni_channel.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {
class Engine;
}

namespace eng::host {

using Arg = std::variant<std::string, int32_t>;

// What a host method takes and gives back: texts travel as strings, integers as
// 32-bit ints; a method returns a text or nothing.
enum class ArgType { Text, Int };
enum class ResultType { None, Text };
struct Signature {
  std::vector<ArgType> args;
  ResultType result = ResultType::None;
  bool operator==(const Signature&) const = default;
  // Whether the arguments have these types, in this order.
  bool fits(const std::vector<Arg>& given) const;
  // The signature a boxed call makes of its arguments, returning nothing.
  static Signature of(const std::vector<Arg>& given);
};
// "(text, text, int, int) -> nothing", for log lines.
std::string describe(const Signature& sig);

// Every host method the game calls, with its signature.
struct HostMethod {
  const char* name;
  Signature signature;
};
const std::vector<HostMethod>& hostMethods();
// The signature of a host method of that table; nullptr for any other name.
const Signature* knownSignature(std::string_view method);

// Something held on the host's side: its player class, its activity. Channels
// derive their own; the game only keeps them and hands them back.
struct HostObject {
  virtual ~HostObject() = default;
};
using HostRef = std::shared_ptr<HostObject>;

// The arguments as a JSON array in order: ["Banner1","",1200,-1].
std::string argsToJson(const std::vector<Arg>& args);

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  // Whether the game runs inside the Android host application.
  virtual bool isAndroidHost() const = 0;
  // The host's player class, from which its current activity is read; null
  // when the host has none.
  virtual HostRef playerClass() = 0;
  // The class's current activity, read now; null when there is none.
  virtual HostRef currentActivity(const HostRef& playerClass) = 0;
  // Calls `method` on `activity`; the arguments fit `sig` (callHost checks).
  // A text when the signature returns one and the host gave one.
  virtual std::optional<std::string> call(const HostRef& activity, const std::string& method, const Signature& sig,
                                          const std::vector<Arg>& args) = 0;
  // Asks the host to finish its activity: the application closes.
  virtual void finishActivity(const HostRef& activity) = 0;
  // Main thread, once per frame of the platform loop, also while the game is
  // covered: the host's own clock moves on by `dt` seconds.
  virtual void advance(Engine& /*e*/, double /*dt*/) {}
  // Whether the host has the game covered (a full-screen advert): on a phone
  // the game's activity is paused then, so the game does not advance.
  virtual bool coversGame() const { return false; }
};

// The channel the game talks to; none installed means no host activity.
HostChannel* channel();
void setChannel(HostChannel* c);

// The installed channel's current activity, read afresh; null without one.
HostRef findActivity();
bool hostActivityExists();
// Whether the installed channel says the game runs inside the Android host.
bool runningOnAndroid();

// Calls `method` on `activity` through the installed channel and tells every
// observer (the console prints each call). A method of the table must get the
// arguments of its signature (else an error line, and nothing is sent); any
// other method is called with the signature its arguments make. Without a
// channel or an activity, returns nothing.
std::optional<std::string> callHost(const HostRef& activity, const std::string& method, const std::vector<Arg>& args);
// The same on the current activity, read afresh.
std::optional<std::string> callHost(const std::string& method, const std::vector<Arg>& args);

using CallObserver = std::function<void(const std::string& method, const std::vector<Arg>& args)>;
int addCallObserver(CallObserver observer);
void removeCallObserver(int handle);

}  // namespace eng::host
