#pragma once
// Where the host's reports wait for the game's main thread. A host reports on
// its own threads (a phone's UI thread, an advert SDK's worker); the game's
// objects are touched only on the main thread, at one fixed point of the frame:
// the end of each frame, or the loop's turn while the host covers the game.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace eng::host {

// One report: a method of the object of that name, with one text argument.
struct HostMessage {
  std::string object;
  std::string method;
  std::string text;
  bool operator==(const HostMessage&) const = default;
};

class Inbox {
 public:
  // Any thread.
  void post(HostMessage m);
  // Everything posted so far, oldest first, leaving the inbox empty.
  std::vector<HostMessage> take();
  size_t size() const;
  // Drops what waits (a run has ended); returns how many.
  size_t clear();

 private:
  mutable std::mutex mutex_;
  std::vector<HostMessage> queue_;
};

// The one inbox of the process: a native method called by the host has no
// other way in. It serves one run at a time: what arrives before a run opens
// waits for its first frame; what the run leaves undelivered goes with it
// (endRunInbox).
Inbox& inbox();

// Main thread: sends each message posted before the call to its object by
// name, in the order posted; messages posted meanwhile wait for the next turn.
// Returns how many were delivered.
size_t deliverInbox(Engine& e);

// A run has ended: its undelivered reports are dropped (an info line counts
// them), so none reaches the next run.
void endRunInbox();

// Delivers the inbox at the end of every frame of `e`.
int attachInbox(Engine& e);

// Whether the installed channel covers the game now.
bool gameCovered();

// One frame of the platform loop, in place of the engine's own step: the game
// steps unless the host covers it (as a phone pauses the game's activity under
// a full-screen advert); the host's clock and its reports move on either way.
// Returns whether the game stepped.
bool stepFrame(Engine& e, float dt);

}  // namespace eng::host
