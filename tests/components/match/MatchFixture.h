#pragma once

#include "components/GameplayFixture.h"
#include "components/combat/players/PlayerController.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "components/match/round/RoundText.h"
#include "components/match/slots/SlotController.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "engine/hooks/Events.h"
#include "types/object/Archetype.h"

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace Framework::Testing
{
  // The arena's match object (Transform, SoundEmitter, GamePad and the three
  // match components) on the headless gameplay fixture, over a floor the
  // players stand on. The players, the level slot machine, the flying
  // numbers and the coin counters are the real components, built here from
  // model objects, and so is the juggernaut's aura; what else the match
  // creates (titles, pickups, hazards, other effects) are plain Transform
  // objects, so no shipped content is read.
  class MatchTest : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override { return GameplayOptions::Silent(); }

    void SetUp() override
    {
      GameplayTest::SetUp();
      m_scratch = m_engine->CreateSpace("scratch");
      for (int i = 0; i < 4; ++i)
        DefinePlayer(i);
      DefineModel("LevelSlotMachine",
                  {EComponent::SoundEmitter, EComponent::SlotMachine, EComponent::SlotController});
      DefineModel("round_number", {EComponent::RoundText});
      // The aura as shipped in what it does: pinned to its player by its
      // JuggernautEffect (its sprite and particles only draw, and there is
      // no renderer here).
      DefineModel("jugg_effect", {EComponent::JuggernautEffect});
      for (const char *total : {"p1_coinTotal", "p2_coinTotal", "p3_coinTotal", "p4_coinTotal"})
        DefineModel(total, {EComponent::PersonalSlotSpawner});
      for (const char *name :
           {"round_text", "round_number_bottom", "roundUp_text", "ResultsTV", "FFA_text",
            "DeathTag_text", "SuddenDeath_text", "warning_text_grinders", "warning_text_asteroids",
            "warning_text_pinwheel", "KillBoxBig", "Pinwheel", "Asteroid", "JPSlotMachine", "coin_rain",
            "playerSlotMachine", "CoinPickup", "AutoPickup", "ShotgunPickup", "MissilePickup", "CoinBall",
            "PowerUpPickup_Damage", "PowerUpPickup_Shield", "PowerUpPickup_Explosive"})
        CacheArchetype(name);
      m_space = m_engine->CreateSpace("match");
      MakeFloor();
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
    }

    // A model object of the components (and a Transform) cached under the
    // name; edit sets its fields before it is cached. Models are never
    // initialised: only the objects made from them run.
    void DefineModel(const char *name, std::initializer_list<EComponent> types,
                     const std::function<void(GameObject *)> &edit = nullptr)
    {
      GameObject *model = m_scratch->CreateEmptyObject();
      Handle self = model->m_self;
      m_scratch->GetObject(self)->AddComponent(m_scratch->CreateComponent(EComponent::Transform));
      for (EComponent type : types)
      {
        GameComponent *component = m_scratch->CreateComponent(type);
        ASSERT_NE(component, nullptr) << name << " " << static_cast<int>(type);
        m_scratch->GetObject(self)->AddComponent(component);
      }
      model = m_scratch->GetObject(self);
      model->m_name = name;
      if (edit)
        edit(model);
      Archetype &archetype = m_engine->m_factory.CacheArchetype(name);
      archetype.UpdateFromObject(*model);
      archetype.m_name = name;
      archetype.m_archetype = name;
      model->Destroy();
    }

    // A Transform-only model object cached under the name.
    void CacheArchetype(const char *name) { DefineModel(name, {}); }

    // A robot as the arena makes it: its collider, pad, sounds and controller.
    void DefinePlayer(int number)
    {
      const std::string name = "Player" + std::to_string(number + 1);
      DefineModel(name.c_str(),
                  {EComponent::BoxCollider, EComponent::GamePad, EComponent::SoundEmitter,
                   EComponent::PlayerController},
                  [number](GameObject *model) {
                    auto *body = model->GetComponent<RigidBody>(EComponent::BoxCollider);
                    body->m_width = 40.0f;
                    body->m_height = 60.0f;
                    body->m_hasCollisionCallback = true;
                    model->GetComponent<PlayerController>(EComponent::PlayerController)->playerNum = number;
                  });
    }

    // One still floor under the lower spawn points, wide as the arena.
    void MakeFloor()
    {
      Handle floor = MakeObject({EComponent::BoxCollider}, Vec3(0.0f, -500.0f, 0.0f), m_space);
      GameObject *object = m_space->GetObject(floor);
      object->SetName("Floor");
      auto *body = object->GetComponent<RigidBody>(EComponent::BoxCollider);
      body->m_width = 2400.0f;
      body->m_height = 40.0f;
      body->m_materialName = "Static";
      body->m_snap = true;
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
    // The controller of the player's current object (null while it is dead).
    PlayerController *PlayerOf(int player)
    {
      return PlayerController::OfObject(m_space->GetObject(Logic()->players[player]));
    }

    // Frames at the fixed step of 1/60 s (the engine's 0.0167); after each
    // one the numbers that began to fly in it are written down.
    void Step(int frames)
    {
      for (int i = 0; i < frames; ++i)
        Frame();
    }
    // Seconds of frames, rounded to whole frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / 0.0167f + 0.5f)); }

    void Frame()
    {
      GameplayTest::Step(1);
      for (Handle number : ObjectsOf("round_number", m_space))
        if (m_seenNumbers.insert(number).second)
          if (RoundText *text = Component<RoundText>(number, EComponent::RoundText, m_space))
            m_numbers.push_back(text->number);
    }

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

    int CountObjects(const std::string &name) { return CountOf(name, m_space); }

    SlotController *LevelMachine()
    {
      std::vector<Handle> machines = ObjectsOf("LevelSlotMachine", m_space);
      return machines.empty() ? nullptr : Component<SlotController>(machines.front(), EComponent::SlotController, m_space);
    }

    // The intro and round start gone, the level slot machine in: once its
    // reels have stopped, its choice is made the test's, and the round
    // begins when the machine has flown out and announced it.
    void StartRound(GameMode mode, GameMod a = GameMod::Coins, GameMod b = GameMod::ExplosiveBullets)
    {
      ASSERT_GE(StepUntil([&] { return Logic()->slotRequested; }), 0);
      ASSERT_GE(StepUntil([&] { return LevelMachine() && LevelMachine()->finished; }, 2000), 0);
      SlotController *machine = LevelMachine();
      machine->mode = mode;
      machine->firstModifier = a;
      machine->secondModifier = b;
      ASSERT_GE(StepUntil([&] { return !Logic()->slotRequested; }, 2000), 0);
    }

    // The player who is the juggernaut now, or -1.
    int Juggernaut()
    {
      for (int i = 0; i < 4; ++i)
        if (Logic()->juggernaut[i])
          return i;
      return -1;
    }

    // A death-tag round run until its first juggernaut is chosen; who it is.
    int StartDeathTagRound()
    {
      StartRound(GameMode::DeathTag);
      StepSeconds(3.1f);
      Step(2);
      return Juggernaut();
    }

    void Died(int player, int killer) { m_space->GetHooks().Call(Events::PlayerDied, player, killer); }

    GameSpace *m_scratch = nullptr;
    Handle m_match = Handle::null;
    // The numbers of the flying "round_number" texts, in the order they appeared.
    std::vector<int> m_numbers;
    std::set<Handle> m_seenNumbers;
  };
}
