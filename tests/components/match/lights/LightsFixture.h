#pragma once

#include "components/graphics/PointLight.h"
#include "components/graphics/SpriteLight.h"
#include "engine/factory/ComponentCreator.h"
#include "modules/lua/LuaEngineFixture.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // The arena's lights on the Lua engine, which has no graphics system: the
  // creators it would add for the light components are added here (the
  // point light's only where it is asked for), and the space of the given
  // name is made (none for a null name, where a test loads its levels).
  class LightsTest : public LuaEngineTest
  {
  protected:
    LightsTest(const char *spaceName, bool pointLights) : m_spaceName(spaceName), m_pointLights(pointLights) {}

    void SetUp() override
    {
      LuaEngineTest::SetUp();
      if (HasFatalFailure())
        return;
      static ComponentCreatorType<SpriteLight> spriteLightCreator(EComponent::SpriteLight);
      m_engine->m_factory.AddComponentCreator(&spriteLightCreator, GET_TYPE(SpriteLight));
      if (m_pointLights)
      {
        static ComponentCreatorType<PointLight> pointLightCreator(EComponent::PointLight);
        m_engine->m_factory.AddComponentCreator(&pointLightCreator, GET_TYPE(PointLight));
      }
      if (m_spaceName)
        m_space = m_engine->CreateSpace(m_spaceName);
    }

    GameSpace *m_space = nullptr;

  private:
    const char *m_spaceName;
    bool m_pointLights;
  };
}
