#pragma once
// A box collider. Under a RigidBody (on the same object or an ancestor) it is
// one part of that body's shape and keeps its object's name, so contacts tell
// which part was struck ("Front", "Back", ...). With no RigidBody above it, it
// is static geometry (floor, walls) that moves only when code moves its object.
#include "engine/core/object.h"

namespace eng {

class BoxCollider : public Component {
 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vec3& size, const Vec3& centre = Vec3(0.f)) : size_(size), centre_(centre) {}
  ~BoxCollider() override;

  // Full edge lengths in the object's local frame (scaled by the object's scale).
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& s);
  // Centre of the box in the object's local frame.
  const Vec3& centre() const { return centre_; }
  void setCentre(const Vec3& c);

  void publish(Publisher& p) override;
  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;

 private:
  void changed();
  Vec3 size_{1.f};
  Vec3 centre_{0.f};
  bool registered_ = false;
};

}  // namespace eng
