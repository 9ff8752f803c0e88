#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    // A 64-bit FNV-1a hash over the exact bits of every value it is fed.
    class Fingerprint
    {
    public:
      void Add(const void *data, std::size_t size)
      {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
          m_hash ^= bytes[i];
          m_hash *= 0x100000001b3ull;
        }
      }
      void Add(float value) { Add(&value, sizeof value); }
      void Add(std::uint32_t value) { Add(&value, sizeof value); }
      void Add(const Vec3 &v)
      {
        Add(v.x);
        Add(v.y);
        Add(v.z);
      }
      std::uint64_t Value() const { return m_hash; }

    private:
      std::uint64_t m_hash = 0xcbf29ce484222325ull;
    };

    // What a callback sees, and which bodies it takes out of the space (every
    // bullet that touches anything, as the game does with its bullets).
    struct Recorder
    {
      PhysicsSpace *m_space = nullptr;
      Fingerprint *m_print = nullptr;
      std::vector<Handle> *m_handles = nullptr;
      bool m_removeBullets = false;

      static void Callback(std::uint32_t a, std::uint32_t b, void *user, PhysicsManifold *m)
      {
        Recorder &self = *static_cast<Recorder *>(user);
        Fingerprint &print = *self.m_print;
        print.Add(a);
        print.Add(b);
        print.Add(m->m_contactCount);
        print.Add(m->m_normal);
        print.Add(m->m_penetration);
        for (unsigned k = 0; k < m->m_contactCount; ++k)
          print.Add(m->m_contacts[k]);
        if (!self.m_removeBullets)
          return;
        for (std::uint32_t user : {a, b})
        {
          Handle h = (*self.m_handles)[user];
          int group = self.m_space->GetBodyCollisionGroup(h);
          if (group >= GROUP_PLAYER1_WEAPON && group <= GROUP_PLAYER4_WEAPON)
            self.m_space->RemoveBody(h);
        }
      }
    };

    // Steps the scene and hashes every body's state after every step, with
    // the contacts the callbacks report along the way.
    std::uint64_t StepAndHash(const Scene &scene, int steps, bool removeBullets)
    {
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(scene.m_timeStep, MetreScale));
      Fingerprint print;
      std::vector<Handle> handles = Build(scene, *space);
      Recorder recorder{space.get(), &print, &handles, removeBullets};
      space->SetUserData(&recorder);
      space->SetCollisionCallback(&Recorder::Callback);
      for (int step = 0; step < steps; ++step)
      {
        space->Step();
        print.Add(space->GetManifoldCount());
        print.Add(space->GetBodyCount());
        for (std::uint32_t i = 0; i < space->GetBodyCount(); ++i)
        {
          const PhysicsBody &body = space->GetBodyAt(i);
          print.Add(body.m_userData);
          print.Add(body.m_position);
          print.Add(body.m_velocity);
          print.Add(body.GetOrientation());
          print.Add(body.m_angularVelocity);
        }
      }
      return print.Value();
    }

    struct FingerprintCase
    {
      const char *m_name;
      Scene (*m_make)();
      int m_steps;
      bool m_removeBullets;
      std::uint64_t m_expected;
    };

    // The step is tuned for speed again and again; none of that may move a
    // single bit of any result. These values were taken from the step before
    // any such tuning, so a change here is a change of behaviour, not of speed.
    const FingerprintCase Cases[] = {
      {"Mixed", [] { return WithCallbacks(MakeMixedScene()); }, 400, false, 0x2a5659a004437e4eull},
      {"Drop", [] { return WithCallbacks(MakeDropScene(600, 9)); }, 240, false, 0x9e376496d00e5cf4ull},
      {"Arena", [] { return MakeArenaScene(120, 40); }, 300, false, 0xca0017f4ee53ce0dull},
      {"ArenaRemovingBullets", [] { return MakeArenaScene(120, 40); }, 300, true, 0xf657f5a442b7cae7ull},
    };

    void PrintTo(const FingerprintCase &c, std::ostream *os) { *os << c.m_name; }

    class StepFingerprintTest : public ::testing::TestWithParam<FingerprintCase>
    {
    };

    TEST_P(StepFingerprintTest, EveryResultKeepsItsBits)
    {
      const FingerprintCase &c = GetParam();
      std::uint64_t actual = StepAndHash(c.m_make(), c.m_steps, c.m_removeBullets);
      char text[32];
      std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(actual));
      EXPECT_EQ(actual, c.m_expected) << "fingerprint " << text;
    }

    INSTANTIATE_TEST_SUITE_P(Scenes, StepFingerprintTest, ::testing::ValuesIn(Cases),
                             [](const ::testing::TestParamInfo<FingerprintCase> &info) {
                               return std::string(info.param.m_name);
                             });
  }
}
