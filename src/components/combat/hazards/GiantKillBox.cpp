/*
 * Sweeps a column of grinders across the arena at five units per update, asks for items on the way
 * and removes itself once past either side. The first update starts the looped saw sound and
 * spawns the grinders; that update and the later ones move the box and place each grinder relative
 * to it. The grinders are separate objects known by their handles, so the box destroys them
 * itself, both on leaving and at the end of the round.
 */
#include "components/combat/hazards/GiantKillBox.h"

#include "components/audio/SoundPlayer.h"
#include "components/combat/CombatAccess.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/audio/SoundInstance.h"

namespace Framework
{
  using Combat::Resolve;

  void GiantKillBox::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_body = owner->GetComponentHandle(EComponent::BoxCollider);
    m_grindersCreated = false;
    m_sawStarted = false;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&GiantKillBox::OnLogicUpdate>());
    m_space->GetHooks().Connect(Events::RoundOver, m_self, BindFunction<&GiantKillBox::OnRoundOver>());
  }

  void GiantKillBox::Remove()
  {
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::RoundOver, m_self);
  }

  // Keeps loops over the count inside the two handle arrays: -1 gives 0 and 15 gives 12.
  int GiantKillBox::Count() const
  {
    if (m_grinderCount < 0)
      return 0;
    return m_grinderCount > s_maxGrinders ? s_maxGrinders : m_grinderCount;
  }

  // Nine grinders 60 apart run from -240 at i = 0 through 0 at i = 4 to 240 at i = 8. The halving
  // is done on integers, so an even count sits half a spacing low: eight run from -240 to 180.
  float GiantKillBox::GrinderOffset(int i) const
  {
    return static_cast<float>(i) * m_grinderSpacing - static_cast<float>(Count() / 2) * m_grinderSpacing;
  }

  void GiantKillBox::OnLogicUpdate(float dt)
  {
    if (!Combat::OwnerAlive(this))
      return;
    GameSpace *space = m_space;
    Handle self = m_self;
    if (!m_sawStarted)
    {
      m_sawStarted = true;
      if (GameObject *owner = GetOwner())
        if (auto *player = owner->GetComponent<SoundPlayer>(EComponent::SoundPlayer))
        {
          SoundInstance loop(0.6f);
          loop.m_mode = SoundInstance::MODE_LOOPED;
          player->Play("saw", &loop);
        }
    }
    if (!m_grindersCreated)
    {
      // The flag and the count are settled before the first spawn, after which this component may
      // have moved and its members can't be reached directly.
      m_grindersCreated = true;
      int count = Count();
      for (int i = 0; i < count; ++i)
      {
        Handle grinder = Handle::null;
        Handle transform = Handle::null;
        if (GameObject *made = Combat::Spawn(space, "GrinderBig", Vec3()))
        {
          grinder = made->m_self;
          transform = made->GetComponentHandle(EComponent::Transform);
        }
        // Each new grinder may move this component's pool.
        GiantKillBox *me = Resolve<GiantKillBox>(space, self);
        if (!me)
          return;
        me->m_grinders[i] = grinder;
        me->m_grinderTransforms[i] = transform;
      }
      if (GiantKillBox *me = Resolve<GiantKillBox>(space, self))
        me->Sweep(dt);
      return;
    }
    Sweep(dt);
  }

  void GiantKillBox::Sweep(float dt)
  {
    GameSpace *space = m_space;
    Transform *transform = Resolve<Transform>(space, m_transform);
    if (!transform)
      return;
    Vec3 position = transform->GetTranslation() + Vec3(m_movingLeft ? -5.0f : 5.0f, 0.0f, 0.0f);
    transform->SetTranslation(position);
    int count = Count();
    for (int i = 0; i < count; ++i)
      if (Transform *grinder = Resolve<Transform>(space, m_grinderTransforms[i]))
        grinder->SetTranslation(position + Vec3(0.0f, GrinderOffset(i), -0.1f));
    m_itemTimer -= dt;
    if (m_itemTimer <= 0.0f)
    {
      m_itemTimer = 1.0f;
      if (RandomInt(0, 1) == 0)
      {
        Handle self = m_self;
        space->GetHooks().Call(Events::SpawnItemSet, position);
        // The level's handler may create objects and so move this pool.
        if (GiantKillBox *me = Resolve<GiantKillBox>(space, self))
          me->LeaveWhenOutside(position);
        // The exit test has already run through the freshly resolved pointer, so returning here
        // keeps the call below from using a component that may have moved.
        return;
      }
    }
    LeaveWhenOutside(position);
  }

  // Both sides are tested whichever way the box moves, so it has to start close enough in: placed
  // at x = 1020 and moving left, it is at 1015 after one step and is removed at once.
  void GiantKillBox::LeaveWhenOutside(const Vec3 &position)
  {
    if (position.x >= -1008.0f && position.x <= 1008.0f)
      return;
    DestroyGrinders();
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }

  void GiantKillBox::DestroyGrinders()
  {
    // All the slots are visited rather than Count() of them, so a count lowered after the spawns
    // leaves no grinder behind.
    for (int i = 0; i < s_maxGrinders; ++i)
    {
      if (GameObject *grinder = Resolve<GameObject>(m_space, m_grinders[i]))
        grinder->Destroy();
      m_grinders[i] = Handle::null;
      m_grinderTransforms[i] = Handle::null;
    }
    m_grindersCreated = false;
  }

  void GiantKillBox::OnRoundOver()
  {
    // The loop is stopped while the owner, and with it the sound player, can still be reached.
    DestroyGrinders();
    if (GameObject *owner = GetOwner())
      if (auto *player = owner->GetComponent<SoundPlayer>(EComponent::SoundPlayer))
        player->StopLoop("saw");
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }
}
