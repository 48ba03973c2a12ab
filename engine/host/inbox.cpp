/*
 * Queues host reports under a lock until the main thread hands them to scene objects by name.
 * stepFrame either steps the engine or, while the game is covered, moves the host on and delivers
 * the queue itself.
 */
#include "engine/host/inbox.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/host_channel.h"

namespace eng::host {

void Inbox::post(HostMessage m) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(m));
}

std::vector<HostMessage> Inbox::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<HostMessage> out;
  // Swapping out the whole queue lets delivery run without the lock, so a receiver can post again
  // without deadlock.
  out.swap(queue_);
  return out;
}

size_t Inbox::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

size_t Inbox::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t n = queue_.size();
  queue_.clear();
  return n;
}

Inbox& inbox() {
  static Inbox box;
  return box;
}

size_t deliverInbox(Engine& e) {
  std::vector<HostMessage> due = inbox().take();
  for (const auto& m : due) {
    // Looked up for each message, since an earlier one may have changed the scene.
    GameObject* receiver = e.find(m.object);
    if (!receiver) {
      log::warning("host report " + m.method + " dropped: no object \"" + m.object + "\"");
      continue;
    }
    receiver->sendMessage(m.method, m.text);
  }
  return due.size();
}

void endRunInbox() {
  if (size_t n = inbox().clear())
    log::info("host: " + std::to_string(n) + " report(s) of the ended run dropped undelivered");
}

int attachInbox(Engine& e) {
  Engine* engine = &e;
  return e.addEndOfFrameListener([engine] { deliverInbox(*engine); });
}

bool gameCovered() { return channel() && channel()->coversGame(); }

bool stepFrame(Engine& e, float dt) {
  if (!gameCovered()) {
    e.step(dt);
    return true;
  }
  // The game's activity is paused: only the host moves on.
  channel()->advance(e, dt);
  // No engine step means no end-of-frame delivery; after advance, reports that just fell due go
  // out this turn.
  deliverInbox(e);
  return false;
}

}  // namespace eng::host
