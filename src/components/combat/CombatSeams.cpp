/*
 * Fills the match code's table of function pointers, through which it can create, start, update
 * and destroy level events without knowing their classes. Events cross that table as void pointers
 * and are cast back to LevelEvent on each call. InstallMatchSeams has to run before anything calls
 * through these entries.
 */
#include "components/combat/CombatTypes.h"

#include "components/combat/FollowTarget.h"
#include "components/combat/LevelEvent.h"
#include "components/match/MatchSeams.h"
#include "types/object/GameObject.h"

namespace Framework::CombatTypes
{
  namespace
  {
    // The pointer turns into void * as the concrete class but is read back as LevelEvent, so
    // LevelEvent must sit at the start of every class made here. An unknown kind gives null, which
    // the other functions accept.
    void *CreateEvent(int kind)
    {
      switch (kind)
      {
      case 0:
        return new LEGrinderBig();
      case 1:
        return new LEAsteroids();
      case 2:
        return new LEPinwheel();
      default:
        return nullptr;
      }
    }

    void StartEvent(void *event, GameObject *level)
    {
      if (event && level)
        static_cast<LevelEvent *>(event)->Start(level->GetComponentOfType(EComponent::Level1_Logic));
    }

    void UpdateEvent(void *event, float dt)
    {
      if (event)
        static_cast<LevelEvent *>(event)->Update(dt);
    }

    // Deleting null does nothing, so no check is needed.
    void DestroyEvent(void *event) { delete static_cast<LevelEvent *>(event); }

    // The juggernaut's aura (or any follower) pinned to the player.
    void FollowPlayer(GameObject *effect, GameObject *player)
    {
      if (!effect || !player)
        return;
      // The effect keeps a handle, not a pointer, because the pools can move the Transform between
      // frames.
      Handle target = player->GetComponentHandle(EComponent::Transform);
      if (auto *aura = effect->GetComponent<JuggernautEffect>(EComponent::JuggernautEffect))
        aura->m_target = target;
      if (auto *follower = effect->GetComponent<FollowTarget>(EComponent::FollowTarget))
        follower->m_target = target;
    }
  }

  void InstallMatchSeams()
  {
    MatchSeams &seams = GetMatchSeams();
    seams.createEvent = &CreateEvent;
    seams.startEvent = &StartEvent;
    seams.updateEvent = &UpdateEvent;
    seams.destroyEvent = &DestroyEvent;
    seams.followPlayer = &FollowPlayer;
  }
}
