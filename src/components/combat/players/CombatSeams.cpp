#include "components/combat/CombatTypes.h"

#include <unordered_set>

#include "components/combat/effects/FollowTarget.h"
#include "components/combat/events/LevelEvent.h"
#include "components/match/MatchSeams.h"
#include "types/object/GameObject.h"

namespace Framework::CombatTypes
{
  namespace
  {
    // The events these entries made. The entries are replaceable one by one
    // (tests put their own in), so an event pointer is only taken for one of
    // ours when this table knows it.
    std::unordered_set<void *> &Made()
    {
      static std::unordered_set<void *> made;
      return made;
    }

    LevelEvent *Ours(void *event)
    {
      return event && Made().count(event) ? static_cast<LevelEvent *>(event) : nullptr;
    }

    void *CreateEvent(int kind)
    {
      LevelEvent *event = nullptr;
      switch (kind)
      {
      case 0:
        event = new LEGrinderBig();
        break;
      case 1:
        event = new LEAsteroids();
        break;
      case 2:
        event = new LEPinwheel();
        break;
      default:
        return nullptr;
      }
      Made().insert(event);
      return event;
    }

    void StartEvent(void *event, GameObject *level)
    {
      if (LevelEvent *ours = Ours(event); ours && level)
        ours->Start(level->GetComponentOfType(EComponent::Level1_Logic));
    }

    void UpdateEvent(void *event, float dt)
    {
      if (LevelEvent *ours = Ours(event))
        ours->Update(dt);
    }

    void DestroyEvent(void *event)
    {
      if (LevelEvent *ours = Ours(event))
      {
        Made().erase(event);
        delete ours;
      }
    }

    // The juggernaut's aura (or any follower) pinned to the player.
    void FollowPlayer(GameObject *effect, GameObject *player)
    {
      if (!effect || !player)
        return;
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
