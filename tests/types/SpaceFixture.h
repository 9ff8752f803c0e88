/*
 * Builds a new engine and space around each test, registering the component creators before the
 * space exists so that tests can attach components by slot.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "types/SceneBuilders.h"

namespace Framework::Testing
{
  // An engine whose factory knows the test component types, with one space.
  class SpaceTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      // The journal is a function-local static, so entries from an earlier test would otherwise
      // remain.
      Journal().clear();
      g_WindowActive = true;
      m_engine = new Engine();
      RegisterTestComponents(m_engine->m_factory);
      m_space = m_engine->CreateSpace("test");
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    // The cast is unchecked: T must be the class registered for the slot, such as NamedComponent
    // for EComponent::Sprite.
    template <typename T>
    T *Attach(GameObject *object, EComponent type)
    {
      auto *component = static_cast<T *>(m_space->CreateComponent(type));
      object = m_space->GetObject(object->m_self);
      object->AddComponent(component);
      return component;
    }

    Engine *m_engine = nullptr;
    GameSpace *m_space = nullptr;
  };
}
