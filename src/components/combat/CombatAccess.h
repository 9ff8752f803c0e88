#pragma once

#include <string>

#include "components/transform/Transform.h"
#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  class RigidBody;

  // Small steps the arena's combat components share: resolving what they
  // keep across frames, bounds, unlinking a pose from its body and playing a
  // one-shot sound on an object's emitter.
  namespace Combat
  {
    // The component or object a handle names in the space now; null once it
    // is gone. Nothing kept across frames is held any other way, because the
    // pools move their elements when they grow or lose one.
    template <typename T>
    T *Resolve(GameSpace *space, Handle handle)
    {
      if (!space || handle == Handle::null)
        return nullptr;
      return space->GetHandles().GetAs<T>(handle);
    }

    inline bool Outside(const Vec3 &p, float halfWidth, float halfHeight)
    {
      return p.x < -halfWidth || p.x > halfWidth || p.y < -halfHeight || p.y > halfHeight;
    }

    // The component's object is there and not destroyed. A destroyed object
    // stays until the end of the frame's logic update and is still updated
    // in it; what it does then must not outlive it.
    inline bool OwnerAlive(const GameComponent *component)
    {
      GameObject *owner = component->GetOwner();
      return owner && owner->m_alive;
    }

    // The object's Transform, null when it has none.
    Transform *TransformOf(GameObject *object);
    RigidBody *BodyOf(GameObject *object, EComponent type);

    // The pose stops following the body, keeping where the body left it.
    void UnlinkFromBody(Transform *transform);

    // One-shot on the object's SoundEmitter; false without one (an empty name plays nothing).
    bool PlayOneShot(GameObject *object, const std::string &name, float volume, float pitch = 1.0f);

    // An object made from the archetype and placed, or null (logged) when the
    // archetype cannot be made.
    GameObject *Spawn(GameSpace *space, const char *archetype, const Vec3 &translation);

    // The world is 1920 by 1080 units whatever the window's pixel size, so
    // positions that follow the screen's edges are taken from these.
    constexpr float WORLD_WIDTH = 1920.0f;
    constexpr float WORLD_HEIGHT = 1080.0f;
  }
}
