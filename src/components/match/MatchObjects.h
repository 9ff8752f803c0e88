#pragma once

#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class GameSpace;

  // Small steps every match component takes the same way.
  namespace MatchObjects
  {
    // An object of the archetype in the space, placed at the position; null
    // (and nothing placed) when the archetype yields no object.
    GameObject *CreateAt(GameSpace *space, const char *archetype, const Vec3 &position);
    // The object's translation set when it has a Transform.
    void Place(GameObject *object, const Vec3 &position);
    // A one-shot sound at volume 1 and pitch 1 through the SoundEmitter of
    // the object of the handle; nothing when either is gone.
    void PlaySound(GameSpace *space, Handle emitter, const char *name);
  }
}
