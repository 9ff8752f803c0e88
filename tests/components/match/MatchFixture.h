#pragma once

#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/MatchSeams.h"
#include "components/match/round/RoundController.h"
#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "modules/lua/LuaEngineFixture.h"

#include <string>
#include <vector>

namespace Framework::Testing
{
  // The arena's match object (Transform, SoundEmitter, GamePad and the three
  // match components) in a space of a real engine, stepped at the fixed step.
  // The objects the match creates are plain Transform objects made from
  // archetypes cached here, and the seams to the players and screen texts
  // are test doubles that record what they are asked.
  class MatchTest : public LuaEngineTest
  {
  protected:
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      s_test = this;
      for (const char *name : {"Player1", "Player2", "Player3", "Player4", "round_number", "round_text",
                               "round_number_bottom", "ResultsTV", "jugg_effect", "CoinPickup", "AutoPickup",
                               "LevelSlotMachine", "p1_coinTotal", "p2_coinTotal", "p3_coinTotal", "p4_coinTotal"})
        CacheArchetype(name);
      m_space = m_engine->CreateSpace("match");
      GameObject *object = m_space->CreateEmptyObject();
      m_match = object->m_self;
      for (EComponent type : {EComponent::Transform, EComponent::SoundEmitter, EComponent::GamePad,
                              EComponent::ChipController, EComponent::RoundController, EComponent::Level1_Logic})
      {
        GameComponent *component = m_space->CreateComponent(type);
        ASSERT_NE(component, nullptr) << static_cast<int>(type);
        m_space->GetObject(m_match)->AddComponent(component);
      }
      m_space->GetObject(m_match)->m_name = "LevelLogic";
      Logic()->numOfPlayers = 4;
      m_space->GetObject(m_match)->Initialize();
      m_installed = GetMatchSeams();
      InstallSeams();
    }

    void TearDown() override
    {
      // The engine goes first: its level logic still owns a test event.
      LuaEngineTest::TearDown();
      // Back to what the engine's registration installed.
      GetMatchSeams() = m_installed;
      s_test = nullptr;
    }

    // A Transform-only model object cached under the name.
    void CacheArchetype(const char *name)
    {
      GameSpace *scratch = m_engine->GetSpace("scratch");
      if (!scratch)
        scratch = m_engine->CreateSpace("scratch");
      GameObject *model = MakeObject(scratch);
      model->m_name = name;
      m_engine->m_factory.CacheArchetype(name).UpdateFromObject(*model);
      m_engine->m_factory.CacheArchetype(name).m_name = name;
      m_engine->m_factory.CacheArchetype(name).m_archetype = name;
    }

    void InstallSeams()
    {
      MatchSeams &seams = GetMatchSeams();
      seams.killPlayer = [](GameObject *player) {
        s_test->m_killed.push_back(player->m_self);
        return true;
      };
      seams.playerHealth = [](GameObject *, int *health) {
        *health = s_test->m_health;
        return true;
      };
      seams.applyModifiers = [](GameObject *player, int modA, int modB, const int *) {
        s_test->m_applied.push_back({modA, modB});
        return s_test->PlayerNumberOf(player);
      };
      seams.empowerJuggernaut = [](GameObject *player) { s_test->m_empowered.push_back(player->m_self); };
      seams.createEvent = [](int kind) -> void * {
        ++s_test->m_eventsMade;
        return new int(kind);
      };
      // The fixture's events are plain markers: starting and stepping them does nothing.
      seams.startEvent = [](void *, GameObject *) {};
      seams.updateEvent = [](void *, float) {};
      seams.destroyEvent = [](void *event) {
        ++s_test->m_eventsDeleted;
        delete static_cast<int *>(event);
      };
      seams.setRoundText = [](GameObject *, bool, bool, int number, float) {
        s_test->m_numbers.push_back(number);
      };
      seams.coinTotalDone = [](GameObject *) { return s_test->m_countingDone; };
      // The fixture's machine is a plain Transform object that chooses
      // nothing: the level logic picks the round itself unless a test gives
      // the machine its reels and controller.
      seams.setSlotMachine = nullptr;
    }

    int PlayerNumberOf(GameObject *player)
    {
      for (int i = 0; i < 4; ++i)
        if (Logic()->players[i] == player->m_self)
          return i;
      return -1;
    }

    Level1_Logic *Logic() { return m_space->GetObject(m_match)->GetComponent<Level1_Logic>(EComponent::Level1_Logic); }
    RoundController *Round()
    {
      return m_space->GetObject(m_match)->GetComponent<RoundController>(EComponent::RoundController);
    }
    ChipController *Chips()
    {
      return m_space->GetObject(m_match)->GetComponent<ChipController>(EComponent::ChipController);
    }

    // Frames at the fixed step of 1/60 s (the engine's 0.0167).
    void Step(int frames)
    {
      for (int i = 0; i < frames; ++i)
        Frame();
    }
    // Seconds of frames, rounded to whole frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / 0.0167f + 0.5f)); }

    // Steps until the condition holds; the frames it took, or -1 after the limit.
    template <typename F>
    int StepUntil(F condition, int limit = 20000)
    {
      for (int i = 0; i < limit; ++i)
      {
        if (condition())
          return i;
        Frame();
      }
      return -1;
    }

    int CountObjects(const std::string &name)
    {
      int count = 0;
      ObjectPool &pool = m_space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        auto *object = static_cast<GameObject *>(pool.Get(i));
        if (object->m_alive && object->m_archetype == name)
          ++count;
      }
      return count;
    }

    // The intro and round start gone, the slot machine asked for: then the
    // mode as the level slot machine would finish it.
    void StartRound(GameMode mode, GameMod a = GameMod::Coins, GameMod b = GameMod::ExplosiveBullets)
    {
      ASSERT_GE(StepUntil([&] { return Logic()->slotRequested; }), 0);
      m_space->GetHooks().Call(Events::SetMods, a, b);
      m_space->GetHooks().Call(Events::SlotFinished, mode);
    }

    void Died(int player, int killer) { m_space->GetHooks().Call(Events::PlayerDied, player, killer); }

    MatchSeams m_installed;
    GameSpace *m_space = nullptr;
    Handle m_match = Handle::null;
    std::vector<Handle> m_killed;
    std::vector<Handle> m_empowered;
    std::vector<std::pair<int, int>> m_applied;
    std::vector<int> m_numbers;
    int m_health = 37;
    int m_eventsMade = 0;
    int m_eventsDeleted = 0;
    bool m_countingDone = false;
    static inline MatchTest *s_test = nullptr;
  };
}
