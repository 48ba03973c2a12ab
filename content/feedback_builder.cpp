#include "content/feedback_builder.h"

#include "content/scene_builder.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/fx/particles.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/truck_sounds.h"
#include "gameplay/ArenaSounds.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/HitFeedback.h"
#include "gameplay/HitIndicators.h"
#include "gameplay/WreckCrush.h"
#include "gameplay/WreckPlacement.h"
#include "gameplay/destroyaftersec.h"

namespace content {

using eng::GameObject;
using eng::Vec3;
using eng::Vec4;
namespace fx = eng::fx;
namespace ui = eng::ui;

namespace {

// Where the wheels' centres sit under a truck's origin when it rests on them,
// and where its body box is centred (as the truck builder lays it out).
constexpr float kWheelDrop = 0.9f;
constexpr float kBodyCentre = 0.3f;

eng::AudioSource* loopSource(GameObject* o, const std::string& clip, bool player) {
  auto* s = o->addComponent<eng::AudioSource>();
  s->setClip(eng::AudioClip{clip, 1.f});
  s->loop = true;
  s->spatial = true;
  // The player's own truck stays full over the camera's trailing distance; rivals fade with distance.
  s->minDistance = player ? 16.f : 8.f;
  s->maxDistance = 140.f;
  return s;
}

fx::ParticleEmitter* sparksOn(GameObject* o) {
  auto* em = o->addComponent<fx::ParticleEmitter>();
  em->look = fx::ParticleLook::Spark;
  em->spreadDegrees = 75.f;
  em->speedMin = 4.f;
  em->speedMax = 10.f;
  em->lifeMin = 0.25f;
  em->lifeMax = 0.6f;
  em->sizeStart = 0.07f;
  em->sizeEnd = 0.04f;
  em->colourStart = {1.f, 0.92f, 0.55f, 1.f};
  em->colourEnd = {1.f, 0.35f, 0.05f, 0.f};
  em->gravity = 1.f;
  em->drag = 0.6f;
  em->maxParticles = 200;
  return em;
}

fx::ParticleEmitter* debrisOn(GameObject* o, const Vec4& colour) {
  auto* em = o->addComponent<fx::ParticleEmitter>();
  em->look = fx::ParticleLook::Chunk;
  em->spreadDegrees = 65.f;
  em->speedMin = 3.f;
  em->speedMax = 7.f;
  em->lifeMin = 0.7f;
  em->lifeMax = 1.3f;
  em->sizeStart = 0.2f;
  em->sizeEnd = 0.14f;
  em->colourStart = colour;
  em->colourEnd = colour;
  em->gravity = 1.f;
  em->drag = 0.2f;
  em->maxParticles = 60;
  return em;
}

}  // namespace

void fitTruckFeedback(eng::Engine&, GameObject* top, const TruckBuild& b,
                      const eng::SceneArray<eng::Ref<eng::Thruster>>& thrusters, bool player) {
  // All on the truck's own object, after its own components: the drivers'
  // searches walk every object of the scene, and look-ups of the truck's own
  // parts stop before reaching these.
  GameObject* fxObj = top;
  auto* sounds = fxObj->addComponent<eng::TruckSounds>();
  sounds->engineSound = loopSource(fxObj, "engine_loop", player);
  sounds->skidSound = loopSource(fxObj, "skid", player);
  sounds->thrusterSound = loopSource(fxObj, "thruster_roar", player);
  sounds->thrusters = thrusters;

  // Dust thrown up behind the rear wheels, one then the other.
  auto* dust = fxObj->addComponent<fx::ParticleEmitter>();
  dust->look = fx::ParticleLook::Puff;
  dust->offset = {b.bodySize.x * 0.5f - b.wheelRadius * 0.225f, -kWheelDrop - b.wheelRadius * 0.4f,
                  -b.bodySize.z * 0.5f + 0.3f};
  dust->mirrorX = true;
  dust->direction = {0.25f, 1.f, -0.6f};
  dust->spreadDegrees = 35.f;
  dust->speedMin = 1.f;
  dust->speedMax = 2.5f;
  dust->lifeMin = 0.8f;
  dust->lifeMax = 1.6f;
  dust->sizeStart = 0.7f;
  dust->sizeEnd = 2.4f;
  // Lighter than the floor it comes off, so that it reads over it.
  dust->colourStart = {0.8f, 0.68f, 0.52f, 0.85f};
  dust->colourEnd = {0.78f, 0.7f, 0.58f, 0.f};
  dust->gravity = 0.03f;
  dust->drag = 1.2f;
  // Dragged along in the truck's wake a while, so a cloud trails it.
  dust->inheritVelocity = 0.45f;
  dust->maxParticles = 90;
  sounds->dust = dust;

  auto* fb = top->addComponent<gameplay::HitFeedback>();
  fb->sparks = sparksOn(fxObj);
  fb->debris = debrisOn(fxObj, {0.28f, 0.28f, 0.3f, 1.f});
  auto* impact = fxObj->addComponent<eng::AudioSource>();
  impact->spatial = true;
  impact->minDistance = player ? 16.f : 10.f;
  impact->maxDistance = 160.f;
  fb->impactSound = impact;
}

GameObject* buildWreck(eng::Engine& e, const std::string& name, const TruckBuild& b, float seconds) {
  GameObject* wreck = e.createObject(name);
  const Vec3 s = b.bodySize;
  // The truck's own shape: its body over its four wheels, so the wreck rests
  // at a truck's height and a rammer meets its side, not a ramp.
  // The truck's own shape at its own ride height: the body where a rammer's
  // bumper meets it, a chassis under it down to near the floor so that
  // nothing slides under or climbs onto it, and the wheels at the corners,
  // tucked inside the body's footprint.
  const float r = b.wheelRadius;
  const float rest = kWheelDrop + r * 0.95f;  // origin above the floor
  GameObject* shell = e.createObject("Shell", wreck);
  shell->setLocalPosition({0.f, kBodyCentre, 0.f});
  auto* shellBox = shell->addComponent<eng::BoxCollider>(s);
  const float under = rest + kBodyCentre - s.y * 0.5f - 0.5f;  // from the body down to 0.5 m off the floor
  GameObject* chassis = e.createObject("Chassis", wreck);
  chassis->setLocalPosition({0.f, kBodyCentre - s.y * 0.5f - under * 0.5f, 0.f});
  chassis->addComponent<eng::BoxCollider>(Vec3(s.x - r * 0.9f, under, s.z - r * 1.2f));
  const float x = s.x * 0.5f - r * 0.225f, z = s.z * 0.5f - 0.5f;
  int k = 0;
  for (float wz : {z, -z})
    for (float wx : {-x, x}) {
      GameObject* w = e.createObject("Wheel" + std::to_string(k++), wreck);
      w->setLocalPosition({wx, -kWheelDrop, wz});
      w->addComponent<eng::BoxCollider>(Vec3(r * 0.45f, r * 1.9f, r * 1.9f));
    }
  // Static: it stays where it was set down, clear of the truck that rammed it.
  auto* place = wreck->addComponent<gameplay::WreckPlacement>();
  place->footprint = {s.x, s.z};
  place->restHeight = rest;
  // A truck that cannot get past it crushes it flat and drives on over it.
  auto* crush = wreck->addComponent<gameplay::WreckCrush>();
  crush->footprint = {s.x, s.z};
  crush->restHeight = rest;
  crush->shell = shellBox;
  auto* crunch = wreck->addComponent<eng::AudioSource>();
  crunch->spatial = true;
  crunch->minDistance = 12.f;
  crunch->maxDistance = 140.f;
  crush->crunch = crunch;

  GameObject* fire = e.createObject("Smoke", wreck);
  fire->setLocalPosition({0.f, kBodyCentre + s.y * 0.5f, 0.f});
  auto* smoke = fire->addComponent<fx::ParticleEmitter>();
  smoke->look = fx::ParticleLook::Puff;
  smoke->rate = 14.f;
  smoke->offset = {0.f, 0.6f, s.z * 0.3f};  // over the burning bonnet
  smoke->spreadDegrees = 16.f;
  smoke->speedMin = 1.2f;
  smoke->speedMax = 2.4f;
  smoke->lifeMin = 1.8f;
  smoke->lifeMax = 3.f;
  smoke->sizeStart = 0.8f;
  smoke->sizeEnd = 3.6f;
  smoke->colourStart = {0.12f, 0.11f, 0.1f, 0.75f};
  smoke->colourEnd = {0.38f, 0.38f, 0.4f, 0.f};
  smoke->gravity = -0.04f;
  smoke->drag = 0.3f;
  smoke->maxParticles = 70;
  // Flames licking up off the bonnet under the smoke.
  auto* flames = fire->addComponent<fx::ParticleEmitter>();
  flames->look = fx::ParticleLook::Fire;
  flames->rate = 18.f;
  flames->offset = {0.f, 0.15f, s.z * 0.32f};
  flames->spreadDegrees = 30.f;
  flames->speedMin = 0.8f;
  flames->speedMax = 1.6f;
  flames->lifeMin = 0.35f;
  flames->lifeMax = 0.7f;
  flames->sizeStart = 0.9f;
  flames->sizeEnd = 0.35f;
  flames->colourStart = {1.f, 0.72f, 0.28f, 0.9f};
  flames->colourEnd = {0.9f, 0.22f, 0.04f, 0.f};
  flames->gravity = -0.1f;
  flames->maxParticles = 30;
  auto* embers = sparksOn(fire);
  embers->rate = 9.f;
  embers->spreadDegrees = 30.f;
  embers->speedMin = 1.f;
  embers->speedMax = 3.f;
  embers->gravity = -0.15f;
  embers->maxParticles = 40;
  embers->burstOnActivate = 40;
  auto* bits = debrisOn(fire, {0.16f, 0.15f, 0.14f, 1.f});
  bits->burstOnActivate = 16;
  // The blast it went up with.
  auto* blast = fire->addComponent<eng::AudioSource>();
  blast->setClip(eng::AudioClip{"impact", 0.6f});
  blast->spatial = true;
  blast->minDistance = 14.f;
  blast->maxDistance = 160.f;
  blast->playOnAwake = true;

  wreck->addComponent<gameplay::destroyaftersec>()->time = seconds;
  return wreck;
}

void buildArenaFeedback(SceneBuilder& b, gameplay::GamePlayController* gc, GameObject* hud) {
  eng::Engine& e = b.engine();
  // Over the HUD's controls, under its panels: made before the panels.
  GameObject* flash = ui::stretch(ui::makeElement(hud, "HurtFlash"))->gameObject();
  auto* group = flash->addComponent<ui::Group>();
  group->blocksPointer = false;
  // A red band on each edge, anchored to it, so it lines the screen on every shape.
  const float t = 56.f;
  const ui::Color red = ui::rgba255(230, 20, 20, 150);
  struct Edge {
    const char* name;
    eng::Vec2 anchorMin, anchorMax, pivot, sizeDelta;
  } edges[] = {{"Top", {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, t}},
               {"Bottom", {0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, t}},
               {"Left", {0.f, 0.f}, {0.f, 1.f}, {0.f, 0.5f}, {t, -2.f * t}},
               {"Right", {1.f, 0.f}, {1.f, 1.f}, {1.f, 0.5f}, {t, -2.f * t}}};
  for (auto& edge : edges) {
    ui::Image* band = ui::makeImage(flash, edge.name, {t, t}, {}, red);
    band->raycastTarget = false;
    auto* r = band->gameObject()->getComponent<ui::RectElement>();
    r->setAnchors(edge.anchorMin, edge.anchorMax);
    r->setPivot(edge.pivot);
    r->setSizeDelta(edge.sizeDelta);
    r->setAnchoredPosition(eng::Vec2(0.f));
  }
  auto* ind = hud->addComponent<gameplay::HitIndicators>();
  ind->controller = gc;
  ind->hurtFlash = group;
  for (int i = 0; i < 4; ++i) {
    ui::Text* t = ui::makeText(hud, "Damage" + std::to_string(i), "", {200.f, 60.f}, 44);
    t->setColor(ui::rgba255(255, 230, 60));
    // A dark ring keeps the yellow readable over the yellow-and-black stands and the sky.
    t->outlineColour = {0.08f, 0.05f, 0.02f, 0.95f};
    t->outlineWidth = 3.f;
    t->raycastTarget = false;
    ind->popups.push_back(t);
  }

  GameObject* audio = e.createObject("ArenaAudio");
  auto* sounds = audio->addComponent<gameplay::ArenaSounds>();
  sounds->controller = gc;
  auto* music = audio->addComponent<eng::AudioSource>();
  music->setClip(eng::AudioClip{"music_arena", 1.f});
  music->loop = true;
  music->setVolume(0.25f);
  music->playOnAwake = true;
  sounds->music = music;
  auto* crowd = audio->addComponent<eng::AudioSource>();
  crowd->setClip(eng::AudioClip{"crowd", 1.f});
  crowd->loop = true;
  crowd->setVolume(0.3f);
  crowd->playOnAwake = true;
  sounds->crowd = crowd;
  sounds->stings = audio->addComponent<eng::AudioSource>();
}

void buildMenuMusic(eng::Engine& e) {
  auto* music = e.createObject("Music")->addComponent<eng::AudioSource>();
  music->setClip(eng::AudioClip{"music_menu", 1.f});
  music->loop = true;
  music->setVolume(0.4f);
  music->playOnAwake = true;
}

}  // namespace content
