#pragma once

#include "components/match/ProbeFixture.h"
#include "components/match/slots/SlotMachine.h"

#include <initializer_list>
#include <string>

namespace Framework::Testing
{
  // The personal and jackpot slot machines and the coin ball in the headless
  // fixture: a space with an event probe, and the archetypes the components
  // create, built here from model objects so no shipped content is read.
  class SlotsTest : public ProbeTest
  {
  protected:
    SlotsTest() : ProbeTest("slots") {}

    void SetUp() override
    {
      ProbeTest::SetUp();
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
  };
}
