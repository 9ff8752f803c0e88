/*
 * Builds players and box surfaces component by component in the test's space and gives typed
 * access to a player's controller, body and combat state. Objects are handed around as handles and
 * looked up when needed. Both builders follow one order: create and name the object, add its
 * components, set their fields and the position, then call Initialize.
 */
#pragma once

#include "components/GameplayFixture.h"

#include "components/combat/players/PlayerController.h"
#include "components/combat/weapons/Weapon.h"
#include "components/physics/RigidBody.h"
#include "types/object/GameObject.h"

namespace Framework::Testing
{
  // Players and surfaces built in code on the gameplay fixture, so the
  // cases do not depend on the shipped archetypes.
  class PlayerTest : public GameplayTest
  {
  protected:
    // A player object as the arena makes it (named after its collision group),
    // initialized at the position.
    Handle MakePlayer(int number, const Vec3 &position)
    {
      GameObject *object = m_space->CreateEmptyObject();
      Handle self = object->m_self;
      // Numbers count from 0 and names from 1, so number 0 becomes "Player1".
      object->SetName("Player" + std::to_string(number + 1));
      for (EComponent type : {EComponent::Transform, EComponent::BoxCollider, EComponent::GamePad,
                              EComponent::SoundEmitter, EComponent::PlayerController})
        if (GameComponent *component = m_space->CreateComponent(type))
          m_space->GetObject(self)->AddComponent(component);
      // Looked up afresh through the handle once the components are added; the pointer from the
      // creation is not used past that point.
      object = m_space->GetObject(self);
      auto *body = object->GetComponent<RigidBody>(EComponent::BoxCollider);
      // Sizes, callback flag, player number and position are written before Initialize so that it
      // starts from them.
      body->m_width = 40.0f;
      body->m_height = 60.0f;
      body->m_hasCollisionCallback = true;
      object->GetComponent<PlayerController>(EComponent::PlayerController)->playerNum = number;
      SetPosition(self, position);
      object->Initialize();
      return self;
    }

    // A still, walkable (or not) box.
    Handle MakeSurface(const Vec3 &position, float width, float height, bool walkable = true)
    {
      GameObject *object = m_space->CreateEmptyObject();
      Handle self = object->m_self;
      object->SetName("Floor");
      for (EComponent type : {EComponent::Transform, EComponent::BoxCollider})
        if (GameComponent *component = m_space->CreateComponent(type))
          m_space->GetObject(self)->AddComponent(component);
      object = m_space->GetObject(self);
      auto *body = object->GetComponent<RigidBody>(EComponent::BoxCollider);
      body->m_width = width;
      body->m_height = height;
      // The material name makes the box still, and m_snap carries whether a robot can stand on it.
      body->m_materialName = "Static";
      body->m_snap = walkable;
      SetPosition(self, position);
      object->Initialize();
      return self;
    }

    PlayerController *Controller(Handle player)
    {
      return Component<PlayerController>(player, EComponent::PlayerController);
    }
    RigidBody *Body(Handle player) { return Component<RigidBody>(player, EComponent::BoxCollider); }
    // Dereferences the controller unchecked, so the player must still exist. The reference points
    // into the controller and must not be kept after the player is destroyed.
    CombatController &Combat(Handle player) { return Controller(player)->m_combat; }

    // Past the spawn invulnerability.
    void ClearSpawn(Handle player)
    {
      // Flag and timer are cleared together so that neither can go on holding off damage.
      Combat(player).m_spawnInvulnerable = false;
      Combat(player).m_spawnInvulnerableTimer = 0.0f;
    }
  };
}
