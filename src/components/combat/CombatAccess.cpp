/*
 * Helpers for the combat components that look up parts of an object, detach its pose from a body,
 * play a sound and create placed objects. They accept a null object, transform or space and then
 * return null or false or do nothing, so callers can chain lookups without checking each step.
 */
#include "components/combat/CombatAccess.h"

#include "components/audio/SoundEmitter.h"
#include "components/physics/RigidBody.h"
#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "systems/audio/SoundInstance.h"

namespace Framework::Combat
{
  Transform *TransformOf(GameObject *object)
  {
    return object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr;
  }

  RigidBody *BodyOf(GameObject *object, EComponent type)
  {
    return object ? object->GetComponent<RigidBody>(type) : nullptr;
  }

  void UnlinkFromBody(Transform *transform)
  {
    if (!transform || !transform->HasBody())
      return;
    // The pose is read while the body is still linked and written back after the link is cut, so
    // the object stays where the body had it.
    Vec3 translation = transform->GetTranslation();
    float rotation = transform->GetRotation();
    transform->SetPhysicsBody(Handle::null);
    transform->SetTranslation(translation);
    transform->SetRotation(rotation);
  }

  bool PlayOneShot(GameObject *object, const std::string &name, float volume, float pitch)
  {
    auto *emitter = object ? object->GetComponent<SoundEmitter>(EComponent::SoundEmitter) : nullptr;
    if (!emitter || name.empty())
      return false;
    SoundInstance instance(volume);
    instance.m_pitch = pitch;
    instance.m_mode = SoundInstance::MODE_ONE_SHOT;
    emitter->Play(name, &instance);
    // True means that an emitter and a name were there; the result of Play itself is not passed
    // on.
    return true;
  }

  GameObject *Spawn(GameSpace *space, const char *archetype, const Vec3 &translation)
  {
    if (!space)
      return nullptr;
    GameObject *object = space->CreateObject(archetype);
    if (!object)
    {
      // Asked again at every shot, hit and event that spawns it.
      if (TakeRepeatedLine(TRACE_WARNING, "Cannot create an object from the archetype", archetype ? archetype : ""))
        Trace(TRACE_WARNING, "Cannot create an object from the archetype \"%s\"", archetype ? archetype : "");
      return nullptr;
    }
    // An object without a Transform is still returned, only not placed.
    if (Transform *transform = TransformOf(object))
      transform->SetTranslation(translation);
    return object;
  }
}
