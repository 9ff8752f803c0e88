// The shipped test arena on the headless engine with its four players
// holding the Automatic's trigger and about 200 live projectiles bouncing
// inside the walls; a frame's game logic, physics and draw submission are
// timed apart, in milliseconds, for the benchmarks' counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/math/Random.h"
#include "support/HeadlessEngine.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Bench
{
  class FiringArena
  {
  public:
    static constexpr int kProjectiles = 200;
    static constexpr float kDt = 0.0167f;

    explicit FiringArena(bool draw) : m_headless(TestSupport::HeadlessOptions::Timed(draw))
    {
      m_headless.Initialize();
      m_space = m_headless.LoadLevel("TestArena");
      if (!m_space)
        return;
      m_players = m_headless.ArmPlayers(m_space, 4, "Automatic");
      for (int i = 0; i < kProjectiles; ++i)
        AddShot();
    }

    // False, with the benchmark skipped, when the level did not load.
    bool Ready(benchmark::State &state) const
    {
      if (!m_space)
        state.SkipWithError("no TestArena level");
      return m_space != nullptr;
    }
    Framework::GameSpace *Space() const { return m_space; }
    bool Drawn() const { return m_headless.m_graphics != nullptr; }
    const std::vector<Framework::Handle> &Players() const { return m_players; }
    std::deque<Framework::Handle> &Shots() { return m_shots; }

    // A projectile at a random place inside the walls, flying a random way.
    void AddShot()
    {
      const Framework::Vec3 at(Framework::RandomFloat(-800, 800), Framework::RandomFloat(-380, 380), 0);
      Framework::GameObject *shot = m_space->CreateObject("Bullet");
      if (!shot)
        return;
      m_shots.push_back(shot->m_self);
      if (auto *transform = shot->GetComponent<Framework::Transform>(Framework::EComponent::Transform))
        transform->SetTranslation(at);
      if (auto *body = shot->GetComponent<Framework::RigidBody>(Framework::EComponent::CircleCollider))
        body->SetVelocity(
            Framework::Vec3(Framework::RandomFloat(-600, 600), Framework::RandomFloat(-600, 600), 0));
    }

    // One frame with every trigger held. The level's own work of the frame
    // (`levelWork`, before game logic) is timed as logic.
    template <typename LevelWork>
    void Frame(LevelWork levelWork)
    {
      // Pads 1 to 3 have no device, so the state written here stays; pad 0
      // is the keyboard player's and is held the same way each frame.
      m_headless.m_input->Update(kDt);
      for (int pad = 0; pad < 4; ++pad)
      {
        Platform::PadGamepad &g = m_headless.m_input->m_pads[pad].m_state.m_gamepad;
        g.m_rightTrigger = 255;
        g.m_thumbRX = pad % 2 ? -20000 : 20000;
        g.m_thumbRY = 12000;
      }
      for (Framework::GameSpace *space : m_headless.m_engine->GetSpaces())
        space->m_started = true;
      auto start = std::chrono::steady_clock::now();
      levelWork();
      m_headless.m_logic->Update(kDt);
      m_logicMs += Milliseconds(start);
      start = std::chrono::steady_clock::now();
      m_headless.m_physics->Update(kDt);
      m_physicsMs += Milliseconds(start);
      if (m_headless.m_graphics)
      {
        start = std::chrono::steady_clock::now();
        m_headless.m_graphics->Update(kDt);
        m_drawMs += Milliseconds(start);
      }
    }
    void Frame()
    {
      Frame([] {});
    }

    // The players' new shots join the live projectiles and replace the oldest,
    // so no more than 200 stay.
    void KeepProjectiles()
    {
      Framework::ObjectPool &pool = m_space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        auto *object = pool.GetAs<Framework::GameObject>(i);
        if (object->m_alive && object->m_archetype == "Bullet" &&
            std::find(m_shots.begin(), m_shots.end(), object->m_self) == m_shots.end())
          m_shots.push_back(object->m_self);
      }
      while (m_shots.size() > kProjectiles)
      {
        if (Framework::GameObject *old = m_space->GetObject(m_shots.front()))
          old->Destroy();
        m_shots.pop_front();
      }
    }

    // Milliseconds per frame of each system, as counters.
    void Report(benchmark::State &state, double frames)
    {
      state.counters["logic_ms"] = LogicMs(frames);
      state.counters["physics_ms"] = PhysicsMs(frames);
      state.counters["draw_ms"] = DrawMs(frames);
    }
    double LogicMs(double frames) const { return m_logicMs / frames; }
    double PhysicsMs(double frames) const { return m_physicsMs / frames; }
    double DrawMs(double frames) const { return m_drawMs / frames; }

  private:
    static double Milliseconds(std::chrono::steady_clock::time_point from)
    {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    }

    TestSupport::HeadlessEngine m_headless;
    Framework::GameSpace *m_space = nullptr;
    std::vector<Framework::Handle> m_players;
    std::deque<Framework::Handle> m_shots;
    double m_logicMs = 0, m_physicsMs = 0, m_drawMs = 0;
  };
}
