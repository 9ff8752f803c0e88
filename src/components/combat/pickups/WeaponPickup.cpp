/*
 * Runs a weapon lying in the arena, from its set-up to the moment it is taken or cleared away.
 * Initialize reduces the two weapon members to one kind and looks up its type name, which
 * OnCollision later hands to the player's CombatController. The update hook waits for m_life to
 * report a landing and then changes the body's collision group. A player, a hazard or the
 * DestroyPickups event ends the pickup by destroying its owner.
 */
#include "components/combat/pickups/WeaponPickup.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/players/PlayerController.h"
#include "components/physics/RigidBody.h"
#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  // A weaponNum from 1 to 4 wins over weaponID. With 0, a weaponID of Missile stays Missile, and
  // NoWeapon becomes Pistol.
  EWeapons WeaponPickup::KindFor(EWeapons weaponID, int weaponNum)
  {
    switch (weaponNum)
    {
    case 1:
      return EWeapons::Shotgun;
    case 2:
      return EWeapons::Automatic;
    case 3:
      return EWeapons::WLaser;
    case 4:
      return EWeapons::Missile;
    default:
      return weaponID == EWeapons::NoWeapon ? EWeapons::Pistol : weaponID;
    }
  }

  const char *WeaponPickup::WeaponTypeName(EWeapons kind)
  {
    // Indexed by the EWeapons value, so the order here must follow the enum; it differs from the
    // weaponNum order in KindFor.
    static const char *const names[] = {"Pistol", "Automatic", "Shotgun", "WLaser", "Missile"};
    int index = static_cast<int>(kind);
    return index >= 0 && index < 5 ? names[index] : nullptr;
  }

  void WeaponPickup::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    // The resolved kind replaces the member, and OnCollision reports that value to the player.
    weaponID = KindFor(weaponID, weaponNum);
    const char *type = WeaponTypeName(weaponID);
    // A std::string cannot be built from a null pointer, so a missing name needs a substitute.
    m_weaponType = type ? type : "";
    if (!type)
      Trace(TRACE_WARNING, "Weapon pickup of kind %d gives no weapon", static_cast<int>(weaponID));
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&WeaponPickup::OnLogicUpdate>());
    m_space->GetHooks().Connect(Events::DestroyPickups, m_self, BindFunction<&WeaponPickup::OnDestroyPickups>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&WeaponPickup::OnCollision>());
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_sprite = owner->GetComponentHandle(EComponent::Sprite);
    if (RigidBody *body = Combat::BodyOf(owner, EComponent::BoxCollider))
      body->SetGravityOff();
    m_life.Reset();
  }

  void WeaponPickup::Remove()
  {
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::DestroyPickups, m_self);
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::OnCollision, m_self);
  }

  void WeaponPickup::OnLogicUpdate(float dt)
  {
    bool landed = false;
    if (!m_life.Update(this, EComponent::Sprite, dt, 10.0f, 0.2f, landed) || !landed)
      return;
    if (RigidBody *body = Combat::BodyOf(GetOwner(), EComponent::BoxCollider))
      body->SetCollisionGroup("Collide");
  }

  void WeaponPickup::OnDestroyPickups()
  {
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }

  void WeaponPickup::OnCollision(Handle other, void *)
  {
    GameObject *object = m_space->GetObject(other);
    if (!object)
      return;
    if (PlayerController *player = PlayerController::OfObject(object))
    {
      // A kind outside the weapon table leaves the player's weapon as it is.
      if (!m_weaponType.empty() && player->m_combat.GiveWeapon(m_weaponType.c_str()))
      {
        // Looked up again by handle after the hand-over instead of trusting the earlier pointer;
        // the result may be null.
        object = m_space->GetObject(other);
        Combat::PlayOneShot(object, "weapon_pickup", 0.75f);
        if (PlayerController *still = PlayerController::OfObject(object))
          still->ReportWeaponPickup(static_cast<int>(weaponID));
      }
      // The pickup is used up by the player's touch even if no weapon was given.
      if (GameObject *owner = GetOwner())
        owner->Destroy();
    }
    // Hazards eat pickups.
    const std::string &name = object ? object->GetName() : std::string();
    // The object may be null after the second lookup, which is why the name has a fallback. The
    // const reference keeps that temporary string alive until the function ends.
    if (name == "KillBox" || name == "Grinder" || name == "KillBoxBig")
      if (GameObject *owner = GetOwner())
        owner->Destroy();
  }
}
