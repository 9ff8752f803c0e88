#pragma once

#include "components/GameplayFixture.h"
#include "components/match/EventProbe.h"
#include "components/match/slots/SlotMachine.h"

#include <initializer_list>
#include <string>

namespace Framework::Testing
{
  // The personal and jackpot slot machines and the coin ball in the headless
  // fixture: a space with an event probe, and the archetypes the components
  // create, built here from model objects so no shipped content is read.
  class SlotsTest : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override
    {
      GameplayOptions options;
      options.m_audio = false;
      return options;
    }

    void SetUp() override
    {
      GameplayTest::SetUp();
      EventProbe::Register(m_engine->m_factory);
      m_space = m_engine->CreateSpace("slots");
      m_probe = MakeObject({EComponent::Camera});
      Define("playerSlotMachine", {EComponent::SoundEmitter, EComponent::SlotMachine,
                                   EComponent::PersonalSlotController},
             5);
      Define("JPSlotMachine", {EComponent::SoundEmitter, EComponent::SlotMachine, EComponent::BonusSlotController},
             3);
      Define("coin_rain", {}, 0);
      Define("CoinBall", {EComponent::CoinBall}, 0);
      Step();
      ProbeRecords().clear();
    }

    void Define(const char *name, std::initializer_list<EComponent> types, int options)
    {
      Handle model = MakeObject(types);
      if (SlotMachine *machine = Component<SlotMachine>(model, EComponent::SlotMachine))
        machine->slotOptions = options;
      DefineArchetype(name, model);
    }

    // The records of one event, in order.
    std::vector<ProbeRecord> Records(const std::string &event) const
    {
      std::vector<ProbeRecord> found;
      for (const ProbeRecord &record : ProbeRecords())
        if (record.event == event)
          found.push_back(record);
      return found;
    }

    Handle m_probe;
  };
}
