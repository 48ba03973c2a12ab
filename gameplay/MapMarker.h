#pragma once
// Puts its object on the radar: creates a blip under the radar's marker group
// at start, has the radar place it every frame, and removes it with the object.
#include <string>

#include "engine/core/object.h"

namespace eng::ui {
class Image;
}

namespace gameplay {

class MapMarker : public eng::Behaviour {
 public:
  std::string markerSprite;  // the blip's picture
  float markerSize = 6.5f;   // blip width and height, interface units
  bool isActive = true;      // false keeps the blip hidden
  eng::Vec3 markerColour{1.f};  // the blip's tint: a rival shows in its own paint

  eng::ui::Image* MarkerImage() const { return markerImage.get(); }
  void show();
  void hide();
  bool isVisible() const;
  eng::Vec3 getPosition() const;
  void setLocalPos(const eng::Vec3& pos);
  // The marker's colour with this alpha; replaces any earlier tint.
  void setOpacity(float opacity);

  void start() override;
  void update() override;
  void onDestroy() override;
  void publish(eng::Publisher& p) override;

 private:
  eng::Ref<eng::ui::Image> markerImage;
  eng::Ref<eng::GameObject> blip_;  // the blip's object, also before it is parented
};

}  // namespace gameplay
