#pragma once
// Small cues the menus give beside what the panels' own steps show: they only
// follow what those steps did, never change it.
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace frontend {

// Shows `caption` while `label` has text: the shop's "Added +1000, new
// balance" stands beside the balance a video credited, and not before.
class CaptionWhileText : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Text> label;
  eng::Ref<eng::GameObject> caption;

  void lateUpdate() override;
  void publish(eng::Publisher& p) override;
};

// A browser's arrows go dim at its ends: `left` cannot be pressed while
// `first` shows, `right` while `last` shows (the first and last truck, the
// first and last page).
class BrowseEnds : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Button> left, right;
  eng::Ref<eng::GameObject> first, last;

  void lateUpdate() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace frontend
