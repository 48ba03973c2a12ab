#pragma once
// What the desktop host simulator has on screen, drawn over the game: banner
// strips, the float icon, the patch panel, full-screen interstitials and
// rewarded videos, and its toasts (a few seconds each). Its close controls
// send the reports the host would send when the player closes an advert; a
// full-screen advert takes every pointer press, as it does on a phone. The
// host's privacy and age dialogs show as modal panels the player dismisses, and
// its "Quit?" dialog asks before the host ends the game. A patch sits in the
// bottom band of the game's canvas, above any banner, where the game's panels
// keep nothing to tap.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/host/desktop_host.h"

namespace eng {
class Engine;
}

namespace client {

class Renderer;
class TextRenderer;

class HostOverlay {
 public:
  // How long a toast stays, in seconds of host (unscaled) time.
  static constexpr double kToastSeconds = 3.0;

  enum class Action { Close, WatchToEnd, Skip, Dismiss, QuitYes, QuitNo };
  struct Control {
    eng::host::AdKind kind;
    int32_t param;
    Action action;
    float x, y, w, h;  // pixels
    std::string label;
    bool dialog = false;  // a host dialog's control rather than an advert's
    bool contains(eng::Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
  };
  struct Panel {
    eng::host::AdKind kind;
    int32_t param;
    float x, y, w, h;
    std::string title;
    std::string note;          // "closes in 3 s"
    float progress = -1.f;     // 0..1 for a running video, < 0 none
    bool dialog = false;       // a host dialog (param: its type)
    bool contains(eng::Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
  };
  struct Layout {
    std::vector<Panel> panels;
    std::vector<Control> controls;
    bool fullScreen = false;
  };

  // The simulator's own clock (its adverts and toasts run on it); the engine's
  // unscaled time without a desktop run.
  static double hostNow(const eng::Engine& e);

  // The simulator's state laid out for a screen; empty without a desktop run.
  Layout layout(eng::Vec2 screen, double now) const;

  // Takes new toasts from the simulator; call once per frame.
  void update(double now);
  void draw(Renderer& r, TextRenderer& text, eng::Vec2 screen, double now);
  const std::vector<std::string>& visibleToasts() const { return visibleToasts_; }
  // Host dialogs waiting to be dismissed, by type (0 privacy, 1 age notice), oldest first.
  const std::vector<int32_t>& openDialogs() const { return dialogs_; }

  // Pointer presses and releases (pixels). True when the overlay takes it, so
  // the game must not see it.
  bool pointerDown(eng::Vec2 p, eng::Vec2 screen, double now);
  bool pointerUp(eng::Vec2 p, eng::Vec2 screen, double now);

 private:
  void perform(const Control& c);
  // The host's own dialogs ("Quit?", privacy, age notice) over everything else in `out`.
  void layoutDialogs(Layout& out, eng::Vec2 screen, float s, bool quitDialog) const;

  struct Toast {
    std::string text;
    double until;
  };
  size_t toastsSeen_ = 0;
  size_t dialogsSeen_ = 0;
  size_t jumpsSeen_ = 0;
  std::vector<int32_t> dialogs_;
  const eng::host::DesktopHost* toastSource_ = nullptr;
  std::vector<Toast> toasts_;
  std::vector<std::string> visibleToasts_;
  std::optional<Control> pressed_;
  bool swallowing_ = false;  // the press went to the overlay, so does its release
  // Adverts whose close the player asked for, until the host reports it.
  std::vector<std::pair<eng::host::AdKind, int32_t>> closing_;
};

}  // namespace client
