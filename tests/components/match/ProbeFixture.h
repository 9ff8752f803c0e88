#pragma once

#include "components/GameplayFixture.h"
#include "components/match/EventProbe.h"

namespace Framework::Testing
{
  // A silent gameplay space of the given name whose first object is the event
  // probe, so every match event sent in it is written down.
  class ProbeTest : public GameplayTest
  {
  protected:
    explicit ProbeTest(const char *spaceName) : m_spaceName(spaceName) {}

    GameplayOptions Options() const override { return GameplayOptions::Silent(); }

    void SetUp() override
    {
      GameplayTest::SetUp();
      EventProbe::Register(m_engine->m_factory);
      m_space = m_engine->CreateSpace(m_spaceName);
      m_probe = MakeObject({EComponent::Camera});
    }

    const char *m_spaceName;
    Handle m_probe;
  };
}
