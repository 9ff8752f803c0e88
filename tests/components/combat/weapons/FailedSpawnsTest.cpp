// A weapon with no projectile archetype fires every few frames for as long as
// the trigger is held; an impact effect or an event's object that cannot be
// made is asked for at every hit and every event. Each failed spawn goes
// through the count of repeated lines: a few lines, then a count, and a
// different archetype is still written at once.
#include "components/combat/CombatKit.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/weapons/Automatic.h"
#include "components/combat/weapons/ImpactEffect.h"
#include "engine/debug/RepeatReport.h"
#include "engine/debug/RepeatedLines.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  enum class Route
  {
    Shot,
    SpawnedObject,
    Impact,
  };

  class FailedSpawns : public CombatTest
  {
  protected:
    // Fails once, by the route, with the archetype of that name.
    void Fail(Route route, Handle shooter, const char *archetype)
    {
      switch (route)
      {
        case Route::Shot:
        {
          Automatic automatic;
          EXPECT_EQ(automatic.SpawnProjectile(Object(shooter), archetype, 1000.0f), nullptr);
          break;
        }
        case Route::SpawnedObject:
          EXPECT_EQ(Combat::Spawn(m_space, archetype, Vec3(0, 0, 0)), nullptr);
          break;
        case Route::Impact:
          if (auto *impact = Component<ImpactEffect>(shooter, EComponent::ImpactEffect))
          {
            impact->m_effect = archetype;
            impact->OnBulletImpact(1);
          }
          else
            ADD_FAILURE() << "no impact effect";
          break;
      }
    }
  };

  struct SpawnRoute
  {
    const char *name;
    Route route;
    // The line each failure writes.
    const char *line;
  };

  TEST_F(FailedSpawns, AreWrittenAFewTimesThenCounted)
  {
    const SpawnRoute routes[] = {
      {"a weapon's shot", Route::Shot, "Weapon: no projectile archetype"},
      {"a spawned object", Route::SpawnedObject, "Cannot create an object from the archetype"},
      {"an impact effect", Route::Impact, "Cannot create the impact effect"},
    };
    const int shown = RepeatReport::s_defaultShown;
    const int failures = 2000;
    for (const SpawnRoute &route : routes)
    {
      SCOPED_TRACE(route.name);
      Handle shooter = MakeObject({EComponent::Transform, EComponent::ImpactEffect});
      Step();
      ClearLog();
      for (int i = 0; i < failures; ++i)
        Fail(route.route, shooter, "NoSuchArchetype");
      EXPECT_EQ(LogCount(route.line), shown) << Log().substr(0, 3000);
      Fail(route.route, shooter, "AnotherMissingOne");
      EXPECT_EQ(LogCount("AnotherMissingOne"), 1) << Log().substr(0, 3000);

      // Once they stop, the rest are counted.
      Step(static_cast<int>(RepeatedLines::s_quietFrames));
      EXPECT_EQ(LogCount(std::to_string(failures - shown) + " more of these were not logged"), 1)
          << Log().substr(0, 3000);
      EXPECT_LT(LogCount("\n"), 3 * shown) << Log().substr(0, 3000);
    }
  }
}
