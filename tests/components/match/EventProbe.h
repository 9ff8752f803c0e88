#pragma once

#include "components/match/slots/BonusSlots.h"
#include "components/match/round/MatchTypes.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "engine/hooks/Events.h"
#include "engine/math/Vec3.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/TypeRegistry.h"
#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"

#include <string>
#include <vector>

namespace Framework::Testing
{
  // Hears the match's space events and writes each down, so a test sees
  // what was sent, with its arguments, in order. The record is kept outside
  // the component, which the pools may move.
  struct ProbeRecord
  {
    explicit ProbeRecord(const char *name, int a_ = 0, int b_ = 0, int c_ = 0, int d_ = 0)
        : event(name), a(a_), b(b_), c(c_), d(d_)
    {
    }
    std::string event;
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    Vec3 position;
    std::string text;
  };

  inline std::vector<ProbeRecord> &ProbeRecords()
  {
    static std::vector<ProbeRecord> records;
    return records;
  }

  class EventProbe : public GameComponent
  {
  public:
    void Initialize() override
    {
      HookManager &hooks = m_space->GetHooks();
      hooks.Connect(Events::CheatWin, m_self, BindFunction<&EventProbe::OnCheatWin>());
      hooks.Connect(Events::GivePlayerChip, m_self, BindFunction<&EventProbe::OnGivePlayerChip>());
      hooks.Connect(Events::GivePlayerCoins, m_self, BindFunction<&EventProbe::OnGivePlayerCoins>());
      hooks.Connect(Events::GivePlayerItem, m_self, BindFunction<&EventProbe::OnGivePlayerItem>());
      hooks.Connect(Events::SpawnItem, m_self, BindFunction<&EventProbe::OnSpawnItem>());
      hooks.Connect(Events::SpawnCoinsEx, m_self, BindFunction<&EventProbe::OnSpawnCoinsEx>());
      hooks.Connect(Events::BonusResult, m_self, BindFunction<&EventProbe::OnBonusResult>());
    }
    void Remove() override {}

    void OnCheatWin() { ProbeRecords().push_back(ProbeRecord("CheatWin")); }
    void OnGivePlayerChip(int player, int chips) { ProbeRecords().push_back(ProbeRecord("GivePlayerChip", player, chips)); }
    void OnGivePlayerCoins(int player, int coins) { ProbeRecords().push_back(ProbeRecord("GivePlayerCoins", player, coins)); }
    void OnGivePlayerItem(int player, LoadoutItem item)
    {
      ProbeRecords().push_back(ProbeRecord("GivePlayerItem", player, static_cast<int>(item)));
    }
    void OnSpawnItem(const char *archetype, Vec3 position)
    {
      ProbeRecord record("SpawnItem");
      record.text = archetype ? archetype : "";
      record.position = position;
      ProbeRecords().push_back(record);
    }
    void OnSpawnCoinsEx(Vec3 position, int count)
    {
      ProbeRecord record("SpawnCoinsEx", count);
      record.position = position;
      ProbeRecords().push_back(record);
    }
    void OnBonusResult(BonusResultArgs &args)
    {
      ProbeRecords().push_back(ProbeRecord("BonusResult", args.direction, args.statistic, args.extra, args.side ? 1 : 0));
    }

    // The probe stands in for the camera, which the fixture's engine (without
    // graphics) does not make. A space takes its creators when it is made, so
    // the probe is there in spaces made after this.
    static void Register(Factory &factory)
    {
      TypeRegistry::RegisterType<EventProbe>("EventProbe", "__EventProbe_MT", false);
      static ComponentCreatorType<EventProbe> creator(EComponent::Camera);
      factory.AddComponentCreator(&creator, GET_TYPE(EventProbe));
      ProbeRecords().clear();
    }
  };

  inline int CountRecords(const std::string &event)
  {
    int n = 0;
    for (const ProbeRecord &record : ProbeRecords())
      n += record.event == event ? 1 : 0;
    return n;
  }
}
