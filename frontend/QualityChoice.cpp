#include "frontend/QualityChoice.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/quality.h"

namespace frontend {

void QualityChoice::start() {
  const int32_t saved = engine().prefs().getInt(eng::kQualityKey);
  // A damaged value shows as auto, and is left as saved until the player chooses.
  mark(saved >= 0 && saved < Buttons.Length() ? saved : 0);
}

void QualityChoice::mark(int quality) {
  for (int i = 0; i < Buttons.Length(); ++i)
    if (auto* tick = Buttons[i]->findChild("Tick")) tick->setActive(i == quality);
}

void QualityChoice::OnClickQuality(int quality) {
  if (quality < 0 || quality >= Buttons.Length()) return;
  engine().prefs().setInt(eng::kQualityKey, quality);
  mark(quality);
  eng::log::info("Graphics quality " + std::to_string(quality));
}

void QualityChoice::publish(eng::Publisher& p) {
  p.field("Buttons", Buttons);
  p.handler("OnClickQuality", this, &QualityChoice::OnClickQuality);
}

void ChosenLook::update() {
  for (auto& b : Buttons) {
    eng::GameObject* o = b.get();
    auto* img = o ? o->getComponent<eng::ui::Image>() : nullptr;
    if (!img) continue;
    bool on = false;
    for (auto* ch : o->children())
      if (ch->name().find("Tick") != std::string::npos) on = on || ch->activeSelf();
    img->setColor(on ? chosen : other);
  }
}

void ChosenLook::publish(eng::Publisher& p) {
  p.field("Buttons", Buttons);
  p.field("chosen", chosen);
  p.field("other", other);
}

}  // namespace frontend
