#include "gameplay/destroyaftersec.h"

#include "engine/core/engine.h"

namespace gameplay {

// A delayed call by name runs on the scaled clock, so a pause holds the removal back.
void destroyaftersec::start() { invoke("destroy", time); }

void destroyaftersec::destroy() { engine().destroy(gameObject()); }

void destroyaftersec::publish(eng::Publisher& p) {
  p.field("time", time);
  p.handler("destroy", this, &destroyaftersec::destroy);
}

}  // namespace gameplay
