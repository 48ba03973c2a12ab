/*
 * Assembles a truck's object tree: rigid body and controller on the root, colliders on children
 * placed from the layout's body box.
 */
#include "engine/vehicle/truck_builder.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/truck_controller.h"

namespace eng {

GameObject* buildTruck(Engine& e, const std::string& name, const TruckLayout& layout) {
  GameObject* root = e.createObject(name);
  auto* rb = root->addComponent<RigidBody>();
  rb->setMass(layout.mass);
  rb->setCentreOfMass(layout.centreOfMass);
  rb->setDamping(0.05f, 0.4f);
  rb->setFriction(0.4f);
  rb->setNeverSleep(true);
  root->addComponent<TruckController>();

  const Vec3 s = layout.bodySize;
  const float y = layout.bodyCentreHeight;
  // With the default length of 4.4, Front is centred at z 1.65 and 1.1 long, so it spans 1.1 to
  // 2.2. Left and Right span -1.1 to 1.1, so the boxes meet without overlapping.
  struct Side {
    const char* name;
    Vec3 centre, size;
  } sides[] = {
      {"Front", {0.f, y, s.z * 3.f / 8.f}, {s.x, s.y, s.z / 4.f}},
      {"Back", {0.f, y, -s.z * 3.f / 8.f}, {s.x, s.y, s.z / 4.f}},
      {"Left", {-s.x / 4.f, y, 0.f}, {s.x / 2.f, s.y, s.z / 2.f}},
      {"Right", {s.x / 4.f, y, 0.f}, {s.x / 2.f, s.y, s.z / 2.f}},
  };
  for (auto& side : sides) {
    GameObject* c = e.createObject(side.name, root);
    c->setLocalPosition(side.centre);
    c->addComponent<BoxCollider>(side.size);
  }
  return root;
}

}  // namespace eng
