#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/GameplayFixture.h"
#include "components/graphics/AniSprite.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/ParticleSystem.h"
#include "engine/math/Bounded.h"

using namespace Framework;
using namespace Framework::Testing;

// A level, space or archetype file may hold any number the text reader takes:
// "inf", "nan", "1e19" and the like. Each such number in a count, rate, size
// or index of a drawing component is read through the real file reader into
// the real components of a drawn space, which then runs a few frames. Before
// the bounds, these cases divided by zero (a sprite sheet of 1e19 columns),
// never left an emit loop (a rate of 1e10) or a burst loop (an amount of inf).
namespace
{
  class BadNumbers : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override { return GameplayOptions::DrawnSilent(); }
  };

  std::string Short(const std::string &name, const std::string &value)
  {
    return "    " + name + " ParticleOptionShort<float>\n    {\n      m_startMin float " + value +
           "\n      m_startMax float " + value + "\n    }\n";
  }

  std::string Block(const std::string &type, const std::string &members)
  {
    return "  " + type + "\n  {\n" + members + "  }\n";
  }

  // The component blocks of one case, with the bad value in place of V.
  struct Case
  {
    const char *name;
    std::string (*blocks)(const std::string &value);
  };

  std::string Sheet(const std::string &frames, const std::string &rest = "")
  {
    return Block("AniSprite", "    m_frames Vec2\n    {\n" + frames + "    }\n    m_endFrame unsignedint 7\n" + rest);
  }

  std::string Emitter(const std::string &type, const std::string &members)
  {
    return Block("ParticleSystem", "    m_layer int 1\n") + Block(type, members);
  }

  const Case kCases[] = {
    {"AniSpriteColumns", [](const std::string &v) { return Sheet("      X float " + v + "\n      Y float 2\n"); }},
    {"AniSpriteRows", [](const std::string &v) { return Sheet("      X float 4\n      Y float " + v + "\n"); }},
    {"AniSpriteFrameRate",
     [](const std::string &v) { return Sheet("      X float 4\n      Y float 2\n", "    m_frameRate float " + v + "\n"); }},
    {"BoxEmitterRate",
     [](const std::string &v) {
       return Emitter("ParticleBoxEmitter", Short("m_rate", v) + "    spawning bool true\n");
     }},
    {"BoxEmitterAmount",
     [](const std::string &v) {
       return Emitter("ParticleBoxEmitter", Short("m_amount", v) + "    spawning bool true\n");
     }},
    {"BoxEmitterTime",
     [](const std::string &v) {
       return Emitter("ParticleBoxEmitter", "    timedSpawning bool true\n    timed float " + v + "\n");
     }},
    {"CircleEmitterRate",
     [](const std::string &v) {
       return Emitter("ParticleCircleEmitter", Short("m_rate", v) + "    spawning bool true\n");
     }},
    {"CircleEmitterAmount",
     [](const std::string &v) {
       return Emitter("ParticleCircleEmitter", Short("m_amount", v) + "    spawning bool true\n    outward bool true\n");
     }},
    {"CircleEmitterRadius",
     [](const std::string &v) {
       return Emitter("ParticleCircleEmitter", "    m_outerRadius float " + v + "\n    spawning bool true\n");
     }},
    {"ParticleLife",
     [](const std::string &v) {
       return Block("ParticleSystem", Short("particleLife", v)) +
              Block("ParticleBoxEmitter", Short("m_rate", "1000") + Short("m_amount", "50") + "    spawning bool true\n");
     }},
    {"BasicSpawnInterval",
     [](const std::string &v) {
       return Block("BasicParticleSystem", "    m_system BPartSys::BPSSystem\n    {\n      spawnInterval float " + v +
                                               "\n    }\n");
     }},
    {"BasicSpawnAmount",
     [](const std::string &v) {
       return Block("BasicParticleSystem", "    m_system BPartSys::BPSSystem\n    {\n      spawnInterval float 60\n"
                                           "      spawnAmount float " + v + "\n    }\n");
     }},
    {"BasicLifetime",
     [](const std::string &v) {
       return Block("BasicParticleSystem", "    m_system BPartSys::BPSSystem\n    {\n      spawnInterval float 60\n"
                                           "      spawnAmount float 500\n    }\n"
                                           "    m_life BPartSys::BPSLife\n    {\n      lifetime float " + v +
                                               "\n    }\n");
     }},
    {"BasicSpawnAngle",
     [](const std::string &v) {
       return Block("BasicParticleSystem",
                    "    m_pos BasicParticleSystem::BPSPos\n    {\n      angle float " + v + "\n    }\n");
     }},
  };

  const char *const kValues[] = {"inf", "-inf", "nan", "1e19", "-1e19", "2147483648", "1e10"};

  std::string ObjectOf(const std::string &name, const std::string &blocks)
  {
    return "GameObject\n{\n  name std::string \"" + name + "\"\n  archetype std::string \"" + name + "\"\n" +
           "  Transform\n  {\n    Translation Vec3\n    {\n      x_ float 0\n      y_ float 0\n      z_ float 0\n    }\n"
           "    Rotation float 0\n    Scale Vec3\n    {\n      x_ float 1\n      y_ float 1\n      z_ float 0\n    }\n  }\n" +
           blocks + "}\n";
  }
}

TEST_F(BadNumbers, AFileNeverCrashesOrHangsTheDrawingComponents)
{
  std::vector<Handle> made;
  int index = 0;
  for (const Case &c : kCases)
    for (const char *value : kValues)
    {
      SCOPED_TRACE(std::string(c.name) + " = " + value);
      std::string name = "Bad" + std::to_string(index++);
      DefineArchetype(name, ObjectOf(name, c.blocks(value)));
      Handle object = Spawn(name, Vec3(0, 0, 0));
      ASSERT_NE(Object(object), nullptr);
      // The case's components were read (not skipped as a bad block).
      ASSERT_TRUE(Object(object)->HasComponentOfType(EComponent::AniSprite) ||
                  Object(object)->HasComponentOfType(EComponent::ParticleSystem) ||
                  Object(object)->HasComponentOfType(EComponent::BasicParticleSystem));
      // Logic, physics and a drawn picture, several times: every loop ends.
      Step(3);
      ASSERT_NE(Object(object), nullptr);
      if (auto *particles = Component<ParticleSystem>(object, EComponent::ParticleSystem))
      {
        EXPECT_LE(particles->m_particles.size(), static_cast<size_t>(ParticleSystem::MAX_PARTICLES));
      }
      if (auto *sprite = Component<AniSprite>(object, EComponent::AniSprite))
      {
        EXPECT_GE(sprite->Columns(), 1u);
        EXPECT_GE(sprite->Rows(), 1u);
      }
      Object(object)->Destroy();
    }
  Step();
}

// Each kind of bad value is said once per member, not once per frame.
TEST_F(BadNumbers, EachBadValueIsLoggedOnce)
{
  DefineArchetype("Sheet", ObjectOf("Sheet", Sheet("      X float inf\n      Y float 1e19\n")));
  DefineArchetype("Spray", ObjectOf("Spray", Emitter("ParticleBoxEmitter", Short("m_rate", "1e10") +
                                                                            "    spawning bool true\n")));
  ForgetBoundReports();
  ClearLog();
  Handle sheet = Spawn("Sheet", Vec3(0, 0, 0));
  Handle spray = Spawn("Spray", Vec3(0, 0, 0));
  Step(10);
  EXPECT_EQ(LogCount("AniSprite.m_frames.x is not a finite number; its default 1 is used instead"), 1) << Log();
  EXPECT_EQ(LogCount("AniSprite.m_frames.y is too large; the limit 16384 is used instead"), 1) << Log();
  EXPECT_EQ(LogCount("A particle emitter's m_rate is too large; the limit 1000 is used instead"), 1) << Log();
  // A capped sheet still steps through its cells.
  auto *sprite = Component<AniSprite>(sheet, EComponent::AniSprite);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Columns(), 1u);
  EXPECT_EQ(sprite->Rows(), 16384u);
  // A capped rate still sprays: 1000 bursts a second are 16 or 17 a step.
  auto *particles = Component<ParticleSystem>(spray, EComponent::ParticleSystem);
  ASSERT_NE(particles, nullptr);
  EXPECT_GT(particles->m_particles.size(), 100u);
}

// Scripts and the editor reach the same members through the setters.
TEST_F(BadNumbers, FrameSettersTakeAnyNumber)
{
  Handle object = MakeObject({EComponent::AniSprite});
  auto *sprite = Component<AniSprite>(object, EComponent::AniSprite);
  ASSERT_NE(sprite, nullptr);
  const float values[] = {1e19f, -1e19f, 2147483648.0f, 4294967296.0f};
  for (float columns : values)
  {
    sprite->m_frames = Vec2(columns, columns);
    sprite->SetStartFrame(7u);
    sprite->SetEndFrame(9u);
    sprite->SetFrameRange(columns, columns);
    sprite->SetFrameRange(0u, 3u);
    sprite->Advance(1.0f);
    EXPECT_GE(sprite->Columns(), 1u);
  }
  sprite->m_frames = Vec2(4.0f, 2.0f);
  sprite->SetFrameRange(1e19f, 2.0f);
  EXPECT_EQ(sprite->m_startFrame, 0x7FFFFFFFu);
  sprite->SetFrameRange(-5.0f, 2.5f);
  EXPECT_EQ(sprite->m_startFrame, 0u);
  EXPECT_EQ(sprite->m_endFrame, 2u);
}

// A system whose particles never die stops growing at its limit; new
// particles come again once old ones go.
TEST_F(BadNumbers, ParticleSystemsStopGrowingAtTheirLimit)
{
  Handle object = MakeObject({EComponent::ParticleSystem});
  auto *particles = Component<ParticleSystem>(object, EComponent::ParticleSystem);
  ASSERT_NE(particles, nullptr);
  particles->particleLife = {1e9f, 1e9f};
  for (int i = 0; i < ParticleSystem::MAX_PARTICLES; ++i)
    ASSERT_NE(particles->Spawn(Vec3(0, 0, 0), true), nullptr);
  EXPECT_EQ(particles->Spawn(Vec3(0, 0, 0), true), nullptr);
  particles->m_particles.pop_back();
  EXPECT_NE(particles->Spawn(Vec3(0, 0, 0), true), nullptr);
}
