/*
 * Creates and places objects and plays one-shot sounds for the match components. CreateAt runs
 * Place on whatever the space made; a missing space, object, Transform or emitter is passed over
 * silently.
 */
#include "components/match/MatchObjects.h"

#include "components/audio/SoundEmitter.h"
#include "components/transform/Transform.h"
#include "systems/audio/SoundInstance.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace MatchObjects
  {
    GameObject *CreateAt(GameSpace *space, const char *archetype, const Vec3 &position)
    {
      if (!space)
        return nullptr;
      GameObject *object = space->CreateObject(archetype);
      // Place accepts null, so a failed creation needs no check here and null is returned.
      Place(object, position);
      return object;
    }

    void Place(GameObject *object, const Vec3 &position)
    {
      if (!object)
        return;
      if (Transform *transform = object->GetComponent<Transform>(EComponent::Transform))
        transform->SetTranslation(position);
    }

    void PlaySound(GameSpace *space, Handle emitter, const char *name)
    {
      if (!space)
        return;
      SoundEmitter *sound = space->GetHandles().GetAs<SoundEmitter>(emitter);
      if (!sound)
        return;
      // The record lives only for this call, so the caller gets no hold on the playing sound.
      SoundInstance record;
      sound->Play(name, &record);
    }
  }
}
