/*
 * Test fixture that runs a real engine with the physics system and one space, and builds bodies
 * inside it. SetUp adds and initialises the system before the space is made. Tests then create
 * objects through the helpers, advance time with Step and read results back through handles.
 * Handles rather than pointers are kept because pools can move their elements.
 */
#pragma once

#include <gtest/gtest.h>

#include "components/physics/BoxCollider.h"
#include "components/physics/CircleCollider.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework::Testing
{
  // An engine with the physics system (which registers Transform and the
  // colliders) and one space.
  class PhysicsTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_physics = new VantorPhysics();
      m_engine->AddSystem(m_physics);
      m_physics->Initialize();
      m_space = m_engine->CreateSpace("test");
    }
    void TearDown() override
    {
      // Shutdown runs while the engine still exists. The fixture deletes only the engine, not the
      // system or the space it was given.
      m_engine->Shutdown();
      delete m_engine;
    }

    // An object with a Transform at the position; no collider, not initialised.
    GameObject *MakeObject(const Vec3 &position)
    {
      GameObject *object = m_space->CreateEmptyObject();
      Handle self = object->m_self;
      auto *transform = static_cast<Transform *>(m_space->CreateComponent(EComponent::Transform));
      transform->m_translation = position;
      m_space->GetObject(self)->AddComponent(transform);
      return m_space->GetObject(self);
    }

    // An initialised object with a Transform and a collider of the type.
    Handle MakeBody(EComponent type, const Vec3 &position, float width = 12.0f, bool callback = false)
    {
      // The width and the callback flag are set before Initialize, so they are in place when the
      // collider initialises.
      Handle self = MakeObject(position)->m_self;
      auto *collider = static_cast<RigidBody *>(m_space->CreateComponent(type));
      collider->m_width = width;
      collider->m_hasCollisionCallback = callback;
      m_space->GetObject(self)->AddComponent(collider);
      m_space->GetObject(self)->Initialize();
      return self;
    }

    GameObject *Object(Handle h) { return m_space->GetObject(h); }
    // A circle must be asked for by its type: with the default the box slot is read, which gives
    // null.
    RigidBody *Collider(Handle h, EComponent type = EComponent::BoxCollider)
    {
      GameObject *object = Object(h);
      return object ? object->GetComponent<RigidBody>(type) : nullptr;
    }
    Transform *TransformOf(Handle h)
    {
      GameObject *object = Object(h);
      return object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr;
    }
    void Step(int frames = 1)
    {
      // Each frame is a fixed 0.0167 s, so Step(10) covers 0.167 s without waiting on a clock.
      for (int i = 0; i < frames; ++i)
        m_physics->Update(0.0167f);
    }

    Engine *m_engine = nullptr;
    VantorPhysics *m_physics = nullptr;
    GameSpace *m_space = nullptr;
  };

  inline void ExpectNear(const Vec3 &a, const Vec3 &b, float tolerance = 1e-3f)
  {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
}
