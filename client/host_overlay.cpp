/*
 * Draws the desktop host simulator's adverts, dialogs and toasts over the game and turns presses
 * on their controls into answers to that host. layout() computes panels and controls afresh from
 * the host's state, and drawing and pointer handling both use it, so what is seen and what can be
 * pressed agree. update() must run every frame: it copies new toasts and dialogs out of the host
 * and forgets closes that the host has carried out. A press leads through pointerDown() and
 * pointerUp() to perform(), which answers the host.
 */
#include "client/host_overlay.h"

#include <algorithm>
#include <cmath>

#include "client/renderer.h"
#include "client/text.h"
#include "engine/core/engine.h"
#include "hostbridge/run_setup.h"

namespace client {

using eng::Vec2;
using eng::Vec4;
using eng::host::AdKind;

namespace {

// When the host will close this advert by itself, if it will.
std::optional<double> pendingClose(const eng::host::DesktopHost& h, AdKind kind, int32_t param) {
  std::optional<double> due;
  // Several closes may be queued for one advert; the earliest is the one that will end it.
  for (const auto& r : h.pending())
    if (r.kind == kind && r.param == param && r.callback == "onAdClose")
      if (!due || r.due < *due) due = r.due;
  return due;
}

// Gives the due time of the first matching complete or close report in the queue's own order;
// layout() takes it into account for a video's total length.
std::optional<double> pendingCompleteStart(const eng::host::DesktopHost& h, AdKind kind, int32_t param) {
  for (const auto& r : h.pending())
    if (r.kind == kind && r.param == param && (r.callback == "onAdComplete" || r.callback == "onAdClose")) return r.due;
  return std::nullopt;
}

std::string secondsText(double s) {
  // Rounds up so that the count never shows 0: 2.3 gives "3 s", and 0 or less gives "1 s". The
  // small subtraction keeps 2.0000001 from showing as 3.
  int n = std::max(1, static_cast<int>(std::ceil(s - 1e-6)));
  return std::to_string(n) + " s";
}

void drawLabel(Renderer& r, TextRenderer& t, const std::string& s, float cx, float cy, int px, const Vec4& colour) {
  const TextTexture* tex = t.get(s, px);
  if (!tex) return;
  float x = std::round(cx - tex->width * 0.5f), y = std::round(cy - tex->height * 0.5f);
  float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
  r.texturedQuad(tex->texture, Quad{Vec2(x, y + h), Vec2(x, y), Vec2(x + w, y), Vec2(x + w, y + h)},
                 Quad{Vec2(0, 1), Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}, colour);
}

}  // namespace

// The times in the host's queue are due on this clock, so layout() and update() should be given it
// as now.
double HostOverlay::hostNow(const eng::Engine& e) {
  const eng::host::DesktopHost* h = hostbridge::desktopHost();
  return h ? h->now() : e.time().unscaledTime;
}

HostOverlay::Layout HostOverlay::layout(Vec2 screen, double now) const {
  Layout out;
  const eng::host::DesktopHost* h = hostbridge::desktopHost();
  if (!h) return out;
  const float W = screen.x, H = screen.y;
  // Sizes are given for a screen 720 high: 1080 gives 1.5, and below 360 the scale stays at 0.5 so
  // that controls do not shrink further.
  const float s = std::max(0.5f, H / 720.f);
  auto shownOf = [&](AdKind k) -> std::vector<int32_t> {
    auto it = h->state().shown.find(k);
    if (it == h->state().shown.end()) return {};
    return {it->second.begin(), it->second.end()};
  };
  auto closing = [&](AdKind k, int32_t p) {
    return std::find(closing_.begin(), closing_.end(), std::make_pair(k, p)) != closing_.end();
  };
  const float closeSize = 44.f * s;

  // Banners along the bottom edge, stacked upwards.
  float bottom = H;
  for (int32_t p : shownOf(AdKind::Banner)) {
    // At 720 high a banner is 79.2 pixels; at 1080 the 118.8 is held to 110. Moving bottom up
    // afterwards leaves room for the next banner and for the patches.
    float bh = std::clamp(0.11f * H, 40.f, 110.f);
    float bw = std::min(W, 728.f * s);
    out.panels.push_back(Panel{AdKind::Banner, p, (W - bw) * 0.5f, bottom - bh, bw, bh,
                               "Advert banner " + std::to_string(p), "", -1.f});
    bottom -= bh;
  }
  // Float icons down the right edge.
  float iy = 0.26f * H;
  for (int32_t p : shownOf(AdKind::FloatIcon)) {
    float side = 96.f * s;
    out.panels.push_back(Panel{AdKind::FloatIcon, p, W - side - 16.f * s, iy, side, side, "AD", "", -1.f});
    iy += side + 12.f * s;
  }
  // Patch panels in the bottom band of the canvas (1280 x 720, fitted to the
  // screen), above any banner: the panels the game shows with a patch (the coin
  // shop, the arena's pause and result panels) keep their buttons above it.
  const float cs = std::min(W / 1280.f, H / 720.f);
  // Offsets of the centred canvas: a 2400 x 1080 screen gives cs = 1.5, cx = 240 and cy = 0.
  const float cx = (W - 1280.f * cs) * 0.5f, cy = (H - 720.f * cs) * 0.5f;
  // The lower edge of the first patch: 1062 on that screen without a banner, 958 above one
  // 110-pixel banner.
  float patchBottom = std::min(cy + 708.f * cs, bottom - 8.f * cs);
  for (int32_t p : shownOf(AdKind::Patch)) {
    float pw = 560.f * cs, ph = 96.f * cs;
    Panel panel{AdKind::Patch, p, cx + (1280.f * cs - pw) * 0.5f, patchBottom - ph, pw, ph,
                "Advert " + std::to_string(p), "", -1.f};
    out.panels.push_back(panel);
    // The button must fit in the patch: at 640 x 720 the patch is 48 high, so the button shrinks
    // from 44 to 40.
    float x = std::min(closeSize, ph - 8.f * cs);
    if (!closing(AdKind::Patch, p))
      out.controls.push_back(Control{AdKind::Patch, p, Action::Close, panel.x + pw - x - 4.f * cs, panel.y + 4.f * cs, x, x,
                                     "X"});
    patchBottom -= ph + 8.f * cs;
  }
  // Full-screen adverts last, over everything; what they cover cannot be touched.
  for (AdKind k : {AdKind::Interstitial, AdKind::RewardVideo}) {
    for (int32_t p : shownOf(k)) {
      bool reward = k == AdKind::RewardVideo;
      // Only the first full-screen advert clears the controls beneath; those of further
      // full-screen adverts are added to its own.
      if (!out.fullScreen) out.controls.clear();
      Panel panel{k, p, 0.f, 0.f, W, H, (reward ? "Rewarded video " : "Interstitial advert ") + std::to_string(p), "",
                  -1.f};
      out.fullScreen = true;
      if (auto due = pendingClose(*h, k, p)) {
        // The host ends it by itself: show the time left, as a running video does.
        double left = *due - now;
        panel.note = (reward ? "ends in " : "closes in ") + secondsText(left);
        if (reward) {
          double total = h->config().rewardSeconds;
          if (auto end = pendingCompleteStart(*h, k, p)) total = std::max(total, *end - now);
          // With 15 s in total and 5 s left the bar stands at 1 - 5/15, about 0.67; a total of 0
          // shows it full instead of dividing by zero.
          panel.progress = total > 0 ? static_cast<float>(std::clamp(1.0 - left / total, 0.0, 1.0)) : 1.f;
        }
      } else if (!closing(k, p)) {
        if (reward) {
          float bw = 260.f * s, bh = 56.f * s, gap = 24.f * s, y = H * 0.72f;
          out.controls.push_back(
              Control{k, p, Action::WatchToEnd, W * 0.5f - bw - gap * 0.5f, y, bw, bh, "Watch to the end"});
          out.controls.push_back(Control{k, p, Action::Skip, W * 0.5f + gap * 0.5f, y, bw, bh, "Skip"});
        } else {
          out.controls.push_back(Control{k, p, Action::Close, W - closeSize - 16.f * s, 16.f * s, closeSize, closeSize, "X"});
        }
      }
      out.panels.push_back(panel);
    }
  }
  // Last, because the dialogs clear the controls gathered so far and their panels must be drawn
  // over the adverts.
  layoutDialogs(out, screen, s, h->state().quitDialog);
  return out;
}

void HostOverlay::layoutDialogs(Layout& out, Vec2 screen, float s, bool quitDialog) const {
  const float W = screen.x, H = screen.y;
  // The host's "Quit?" dialog, over everything: yes and the host ends the game.
  if (quitDialog) {
    float pw = std::min(W * 0.6f, 560.f * s), ph = std::min(H * 0.5f, 260.f * s);
    Panel panel{AdKind::Interstitial, 0, (W - pw) * 0.5f, (H - ph) * 0.5f, pw, ph, "Quit?",
                "The game ends; your progress is saved.", -1.f, true};
    out.panels.push_back(panel);
    out.controls.clear();
    // Buttons narrow with the panel: at 400 x 720 it is 240 wide and each button 96, so both and
    // the 24-pixel gap take 216.
    float bw = std::min(160.f * s, pw * 0.4f), bh = 52.f * s, gap = 24.f * s, by = panel.y + ph - bh - 20.f * s;
    Control yes{AdKind::Interstitial, 0, Action::QuitYes, W * 0.5f - bw - gap * 0.5f, by, bw, bh, "Yes"};
    Control no{AdKind::Interstitial, 0, Action::QuitNo, W * 0.5f + gap * 0.5f, by, bw, bh, "No"};
    // The flag, not the kind, marks these controls: Interstitial is only a filler here, and an
    // advert could carry the same kind and param 0.
    yes.dialog = no.dialog = true;
    out.controls.push_back(yes);
    out.controls.push_back(no);
    out.fullScreen = true;
    // Returning here keeps waiting notices queued behind the quit question.
    return;
  }
  // A host dialog sits over everything, adverts included, until dismissed.
  if (!dialogs_.empty()) {
    int32_t type = dialogs_.front();
    float pw = std::min(W * 0.6f, 640.f * s), ph = std::min(H * 0.5f, 300.f * s);
    Panel panel{AdKind::Interstitial, type, (W - pw) * 0.5f, (H - ph) * 0.5f, pw, ph,
                type == 0 ? "Privacy policy" : "Age rating notice", "Shown by the host application.", -1.f, true};
    out.panels.push_back(panel);
    out.controls.clear();
    float bw = 180.f * s, bh = 52.f * s;
    Control ok{AdKind::Interstitial, type, Action::Dismiss, (W - bw) * 0.5f, panel.y + ph - bh - 20.f * s, bw, bh, "OK"};
    ok.dialog = true;
    out.controls.push_back(ok);
    out.fullScreen = true;
  }
}

void HostOverlay::update(double now) {
  const eng::host::DesktopHost* h = hostbridge::desktopHost();
  if (h != toastSource_) {
    // Another run's host: its toasts are all new to us.
    toastSource_ = h;
    // The counters are positions in the host's own lists, so they start at 0 with another host and
    // rely on those lists only growing.
    toastsSeen_ = dialogsSeen_ = jumpsSeen_ = 0;
    toasts_.clear();
    closing_.clear();
    dialogs_.clear();
  }
  if (h) {
    const auto& all = h->state().toasts;
    for (; toastsSeen_ < all.size(); ++toastsSeen_) toasts_.push_back(Toast{all[toastsSeen_], now + kToastSeconds});
    const auto& asked = h->state().privacyDialogs;
    for (; dialogsSeen_ < asked.size(); ++dialogsSeen_) dialogs_.push_back(asked[dialogsSeen_]);
    // The host would leave for another page; on the desktop a note says so.
    const auto& jumps = h->state().jumps;
    for (; jumpsSeen_ < jumps.size(); ++jumpsSeen_)
      toasts_.push_back(Toast{"The host opens page " + std::to_string(jumps[jumpsSeen_]), now + kToastSeconds});
    // Once the host has taken the advert down the mark goes, so a later showing of the same kind
    // and param has its controls again.
    std::erase_if(closing_, [&](const auto& kp) { return !h->shown(kp.first, kp.second); });
  }
  std::erase_if(toasts_, [&](const Toast& t) { return t.until <= now; });
  visibleToasts_.clear();
  for (auto& t : toasts_) visibleToasts_.push_back(t.text);
}

// Paints panels in layout order, so later ones cover earlier ones, then all controls, then the
// toasts on top.
void HostOverlay::draw(Renderer& r, TextRenderer& text, Vec2 screen, double now) {
  Layout l = layout(screen, now);
  const float s = std::max(0.5f, screen.y / 720.f);
  const Vec4 white(1.f), dim(0.75f, 0.78f, 0.85f, 1.f);
  r.begin2D();
  for (const auto& p : l.panels) {
    if (p.dialog) {
      r.rect(0, 0, screen.x, screen.y, Vec4(0.f, 0.f, 0.f, 0.55f));
      r.rect(p.x, p.y, p.w, p.h, Vec4(0.96f, 0.96f, 0.97f, 1.f));
      Vec4 ink(0.1f, 0.1f, 0.12f, 1.f);
      drawLabel(r, text, p.title, p.x + p.w * 0.5f, p.y + 50.f * s, static_cast<int>(30 * s), ink);
      drawLabel(r, text, p.note, p.x + p.w * 0.5f, p.y + p.h * 0.45f, static_cast<int>(20 * s), ink);
      continue;
    }
    switch (p.kind) {
      case AdKind::Banner:
        r.rect(p.x, p.y, p.w, p.h, Vec4(0.1f, 0.14f, 0.26f, 0.96f));
        r.rect(p.x, p.y, p.w, 2.f * s, Vec4(0.55f, 0.65f, 0.9f, 1.f));
        drawLabel(r, text, p.title, p.x + p.w * 0.5f, p.y + p.h * 0.5f, static_cast<int>(20 * s), white);
        break;
      case AdKind::FloatIcon:
        r.rect(p.x, p.y, p.w, p.h, Vec4(0.95f, 0.72f, 0.1f, 0.97f));
        drawLabel(r, text, p.title, p.x + p.w * 0.5f, p.y + p.h * 0.5f, static_cast<int>(28 * s), Vec4(0.2f, 0.1f, 0.f, 1.f));
        break;
      case AdKind::Patch:
        r.rect(p.x, p.y, p.w, p.h, Vec4(0.12f, 0.12f, 0.16f, 0.96f));
        r.rect(p.x, p.y, p.w, 3.f * s, Vec4(0.95f, 0.72f, 0.1f, 1.f));
        drawLabel(r, text, p.title, p.x + p.w * 0.5f, p.y + p.h * 0.5f, static_cast<int>(28 * s), white);
        break;
      case AdKind::Interstitial:
      case AdKind::RewardVideo:
        r.rect(0, 0, p.w, p.h, Vec4(0.04f, 0.05f, 0.08f, 0.94f));
        drawLabel(r, text, p.title, p.w * 0.5f, p.h * 0.4f, static_cast<int>(36 * s), white);
        if (!p.note.empty()) drawLabel(r, text, p.note, p.w * 0.5f, p.h * 0.4f + 54.f * s, static_cast<int>(22 * s), dim);
        if (p.progress >= 0.f) {
          float bw = p.w * 0.5f, bx = (p.w - bw) * 0.5f, by = p.h * 0.62f, bh = 10.f * s;
          r.rect(bx, by, bw, bh, Vec4(0.25f, 0.27f, 0.32f, 1.f));
          r.rect(bx, by, bw * p.progress, bh, Vec4(0.95f, 0.72f, 0.1f, 1.f));
        }
        break;
    }
  }
  for (const auto& c : l.controls) {
    r.rect(c.x, c.y, c.w, c.h, c.dialog ? Vec4(0.2f, 0.45f, 0.9f, 1.f) : Vec4(0.85f, 0.87f, 0.9f, 0.95f));
    drawLabel(r, text, c.label, c.x + c.w * 0.5f, c.y + c.h * 0.5f, static_cast<int>((c.label == "X" ? 26 : 22) * s),
              c.dialog ? Vec4(1.f) : Vec4(0.08f, 0.08f, 0.1f, 1.f));
  }
  // Toasts: newest lowest, just above any banner.
  float y = screen.y * 0.94f;
  // With several banners the topmost one counts, so y ends above the whole stack.
  for (const auto& p : l.panels)
    if (p.kind == AdKind::Banner && !p.dialog) y = std::min(y, p.y - 10.f * s);
  for (auto it = visibleToasts_.rbegin(); it != visibleToasts_.rend(); ++it) {
    const TextTexture* tex = text.get(*it, static_cast<int>(22 * s), static_cast<int>(screen.x * 0.8f));
    if (!tex) continue;
    float pad = 14.f * s, w = tex->width + 2 * pad, h = tex->height + pad;
    float x = std::round((screen.x - w) * 0.5f), top = std::round(y - h);
    r.rect(x, top, w, h, Vec4(0.08f, 0.08f, 0.08f, 0.86f));
    float tx = x + pad, ty = top + pad * 0.5f;
    float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
    r.texturedQuad(tex->texture, Quad{Vec2(tx, ty + th), Vec2(tx, ty), Vec2(tx + tw, ty), Vec2(tx + tw, ty + th)},
                   Quad{Vec2(0, 1), Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}, white);
    y = top - 8.f * s;
  }
  r.end2D();
}

bool HostOverlay::pointerDown(Vec2 p, Vec2 screen, double now) {
  Layout l = layout(screen, now);
  pressed_.reset();
  // A later control overwrites an earlier one, so where two overlap the one drawn on top takes the
  // press.
  for (const auto& c : l.controls)
    if (c.contains(p)) pressed_ = c;
  bool onPanel = std::any_of(l.panels.begin(), l.panels.end(), [&](const Panel& x) { return x.contains(p); });
  // A press on a panel beside its controls is swallowed as well, or the game underneath would
  // react.
  swallowing_ = pressed_ || l.fullScreen || onPanel;
  return swallowing_;
}

bool HostOverlay::pointerUp(Vec2 p, Vec2 screen, double now) {
  // The release follows its press even when the pointer has left the panel, so the game does not
  // get a release whose press it was not given.
  bool took = swallowing_;
  swallowing_ = false;
  if (pressed_) {
    Control c = *pressed_;
    pressed_.reset();
    // Only a release on the same control counts, as with any button.
    Layout l = layout(screen, now);
    // The layout is made anew and the control found by what it is, not where it was: a banner that
    // went away in between may have moved it, and an advert that closed has none left to press.
    for (const auto& x : l.controls)
      if (x.kind == c.kind && x.param == c.param && x.action == c.action && x.dialog == c.dialog && x.contains(p)) {
        perform(x);
        break;
      }
  }
  return took;
}

void HostOverlay::perform(const Control& c) {
  // Dismissal changes only the overlay's own queue; the host is not told, so this needs no host.
  if (c.action == Action::Dismiss) {
    if (!dialogs_.empty()) dialogs_.erase(dialogs_.begin());
    return;
  }
  eng::host::DesktopHost* h = hostbridge::desktopHost();
  if (!h) return;
  using Answer = eng::host::PlayerAnswer;
  if (c.action == Action::QuitYes || c.action == Action::QuitNo) {
    h->playerAnswer(c.action == Action::QuitYes ? Answer::QuitYes : Answer::QuitNo);
    return;
  }
  h->playerAnswer(c.action == Action::WatchToEnd ? Answer::WatchToEnd : c.action == Action::Skip ? Answer::Skip : Answer::Close,
                  c.kind, c.param);
  // Hides the advert's controls from the next layout on, until update() sees that the host no
  // longer shows it.
  closing_.emplace_back(c.kind, c.param);
}

}  // namespace client
