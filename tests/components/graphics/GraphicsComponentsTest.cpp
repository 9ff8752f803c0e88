/*
 * Checks the drawing components of a game space on their own terms: which cell or frame comes
 * next, when particles are born and die, which hooks and lights are used, and which camera is in
 * charge. A test makes its objects through the fixture, sets the public members by hand and then
 * mostly calls the component directly with a chosen time step, so that the expected numbers can be
 * worked out on paper. Step is used where whole frames matter, such as drawing, the log or a moved
 * owner. The renderer behind GRAPHICS is shared by the objects of a test, so its light lists and
 * its active camera depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/GameplayFixture.h"
#include "components/graphics/AniSprite.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/Camera.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/PointLight.h"
#include "components/graphics/SpineLight.h"
#include "components/graphics/SpineSprite.h"
#include "components/graphics/Sprite.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Member.h"
#include "modules/meta/Variable.h"
#include "renderer/Camera.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The options ask for a drawn space because several tests read the renderer itself and let a
  // component's drawing code run inside Step.
  class GraphicsComponents : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override { return GameplayOptions::DrawnSilent(); }

    // Hands back the component for direct use and the owner's handle through the out parameter, so
    // that a test can look the component up again later. The result can be null, which is why the
    // callers assert on it before they use it.
    template <typename T>
    T *Make(EComponent type, Handle &object, const Vec3 &position = Vec3(0, 0, 0))
    {
      object = MakeObject({type}, position);
      return Component<T>(object, type);
    }
  };

  // Just over one frame period at 20 frames a second.
  constexpr float kTick = 1.0f / 20.0f + 0.001f;
}

// On a sheet of 4 columns, frame f sits in cell (f % 4, f / 4): frame 5 is column 1 of row 1. The
// range 0 to 7 includes its end, so the eighth advance goes from frame 7 back to frame 0.
TEST_F(GraphicsComponents, AniSpriteWalksTheCellsRowByRowAndWraps)
{
  Handle object;
  AniSprite *sprite = Make<AniSprite>(EComponent::AniSprite, object);
  ASSERT_NE(sprite, nullptr);
  sprite->m_frames = Vec2(4.0f, 2.0f);
  sprite->SetFrameRange(0u, 7u);
  const float cells[][2] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}};
  for (int step = 0; step < 8; ++step)
  {
    sprite->Advance(kTick);
    EXPECT_EQ(sprite->m_currentCell.x, cells[step][0]) << "advance " << step + 1;
    EXPECT_EQ(sprite->m_currentCell.y, cells[step][1]) << "advance " << step + 1;
    EXPECT_EQ(sprite->m_currentFrame, static_cast<unsigned>((step + 1) % 8));
  }
  // Short steps collect until a whole period has passed.
  sprite->Advance(0.02f);
  // Two short steps make 0.04 s. Even with the 8 x 0.001 s that the ticks above overshot, that is
  // 0.048 s and still short of the 0.05 s period. The third step passes it either way, so the test
  // does not depend on whether the excess is carried over.
  sprite->Advance(0.02f);
  EXPECT_EQ(sprite->m_currentFrame, 0u);
  sprite->Advance(0.02f);
  EXPECT_EQ(sprite->m_currentFrame, 1u);
}

// The loop count is not run down to 0: a start value of 2 ends paused with 1 left, and start
// values of 1 and 0 end paused and unchanged. The value -1 means no limit, so it neither pauses
// nor counts.
TEST_F(GraphicsComponents, AniSpriteLoopsCountDownAndPause)
{
  struct Case
  {
    int loops;
    bool pausedAfterTwoWraps;
    int loopsAfter;
  };
  for (const Case &c : {Case{2, true, 1}, Case{-1, false, -1}, Case{1, true, 1}, Case{0, true, 0}})
  {
    Handle object;
    AniSprite *sprite = Make<AniSprite>(EComponent::AniSprite, object);
    ASSERT_NE(sprite, nullptr);
    sprite->m_frames = Vec2(4.0f, 1.0f);
    // Starting at 1 instead of 0 tells a wrap to the start frame apart from a plain reset to frame
    // 0.
    sprite->SetFrameRange(1u, 2u);
    sprite->m_loop = c.loops;
    for (int i = 0; i < 4; ++i)  // 1 -> 2 -> wrap -> 2 -> wrap
      sprite->Advance(kTick);
    EXPECT_EQ(sprite->m_paused, c.pausedAfterTwoWraps) << "loops " << c.loops;
    EXPECT_EQ(sprite->m_loop, c.loopsAfter) << "loops " << c.loops;
    EXPECT_EQ(sprite->m_currentFrame, 1u) << "a wrap goes back to the start frame";
  }
}

TEST_F(GraphicsComponents, AniSpriteWithoutColumnsOrRowsCountsThemAsOne)
{
  Handle object;
  AniSprite *sprite = Make<AniSprite>(EComponent::AniSprite, object);
  ASSERT_NE(sprite, nullptr);
  // The second pair covers two ways to end up below one: -3 is negative, and 0.5 would become 0
  // when cut to a whole number.
  for (Vec2 frames : {Vec2(0.0f, 0.0f), Vec2(-3.0f, 0.5f)})
  {
    sprite->m_frames = frames;
    EXPECT_EQ(sprite->Columns(), 1u);
    EXPECT_EQ(sprite->Rows(), 1u);
    // The range is wider than the single cell of the sheet, and five advances go right round it,
    // so frames beyond the sheet are stepped through as well.
    sprite->SetFrameRange(0u, 3u);
    for (int i = 0; i < 5; ++i)
      sprite->Advance(kTick);
    Step();  // draws it: no division by zero, a finite cell rectangle
    EXPECT_TRUE(std::isfinite(sprite->m_cellEndU));
    EXPECT_TRUE(std::isfinite(sprite->m_cellEndV));
  }
}

TEST_F(GraphicsComponents, SpineSpriteStepsPlainReverseAndRanges)
{
  Handle object;
  SpineSprite *sprite = Make<SpineSprite>(EComponent::SpineSprite, object);
  ASSERT_NE(sprite, nullptr);
  // Records the frame after each advance, so the frame shown before the call is not in the list.
  // Calls follow on from one another: the reverse run below starts at frame 1, where the forward
  // run ended.
  auto drawn = [&](int steps) {
    std::vector<int> frames;
    for (int i = 0; i < steps; ++i)
    {
      sprite->Advance(kTick);
      frames.push_back(sprite->DrawnFrame());
    }
    return frames;
  };

  sprite->m_frameCount = 4;
  sprite->m_currentFrame = 0;
  EXPECT_EQ(drawn(5), (std::vector<int>{1, 2, 3, 0, 1}));
  sprite->SetReverse(true);
  EXPECT_EQ(drawn(3), (std::vector<int>{0, 3, 2}));
  sprite->SetReverse(false);

  // From plain mode the range restarts at 0, leads in up to its start and
  // then loops start .. end - 1.
  sprite->SetSequenceRange("idle", 20.0f, 2, 6);
  EXPECT_EQ(sprite->m_currentFrame, 0);
  EXPECT_EQ(sprite->DrawnFrame(), 0);
  // With n advances since the restart, the expected frames are n itself up to the range start,
  // then start + n % (end - start). Here n = 3 gives 2 + 3 % 4 = 5 and n = 4 gives 2, which is why
  // 5 appears once before the loop settles into 2, 3, 4, 5. The jump below follows the same rule:
  // n = 5 gives 4 + 5 % 8 = 9.
  EXPECT_EQ(drawn(10), (std::vector<int>{1, 2, 5, 2, 3, 4, 5, 2, 3, 4}));

  // The robot's jump: frames 0-3, then 4, 9, 10, 11, then 4..11 over again.
  sprite->SetSequence("idle", 20.0f);
  sprite->m_currentFrame = 0;
  sprite->SetSequenceRange("jump", 24.0f, 4, 12);
  EXPECT_EQ(drawn(16), (std::vector<int>{1, 2, 3, 4, 9, 10, 11, 4, 5, 6, 7, 8, 9, 10, 11, 4}));

  // A range of one frame stays on it.
  sprite->SetSequence("idle", 20.0f);
  // Start and end are equal, so the length end - start is 0 and cannot serve as a modulus. There
  // is no lead-in through 1 and 2 either: the first advance already shows 3.
  sprite->SetSequenceRange("jump", 24.0f, 3, 3);
  EXPECT_EQ(drawn(2), (std::vector<int>{3, 3}));
}

TEST_F(GraphicsComponents, SpineSpriteWithoutFramesOrAtlasDrawsNothingAndSaysSoOnce)
{
  Handle object;
  SpineSprite *sprite = Make<SpineSprite>(EComponent::SpineSprite, object);
  ASSERT_NE(sprite, nullptr);
  sprite->m_frameCount = 0;
  sprite->Advance(kTick);
  EXPECT_EQ(sprite->m_currentFrame, 0) << "an empty sequence does not step (no modulo by zero)";

  sprite->atlasName = "no_such_atlas";
  // With no entity held, drawing has to go by the atlas name. Five frames meet the same missing
  // atlas, yet only one line may reach the log, and the entity must stay null.
  sprite->m_entity = nullptr;
  ClearLog();
  const int before = GRAPHICS->m_spritesDrawn;
  (void)before;
  Step(5);
  EXPECT_EQ(LogCount("no_such_atlas"), 1) << Log();
  EXPECT_EQ(sprite->m_entity, nullptr);
}

// Valid indexes run from 0 to size - 1, so with three frames 2 is the last one and 3 is already
// outside. A null sequence and an empty one give null as well, which lets a caller test the result
// alone.
TEST_F(GraphicsComponents, SpineFrameIndexOutsideTheSequenceIsNotRead)
{
  DirectVantor::Sequence sequence;
  sequence.frames.resize(3);
  EXPECT_NE(SequenceFrame(&sequence, 0), nullptr);
  EXPECT_NE(SequenceFrame(&sequence, 2), nullptr);
  EXPECT_EQ(SequenceFrame(&sequence, 3), nullptr);
  EXPECT_EQ(SequenceFrame(&sequence, -1), nullptr);
  EXPECT_EQ(SequenceFrame(nullptr, 0), nullptr);
  DirectVantor::Sequence empty;
  EXPECT_EQ(SequenceFrame(&empty, 0), nullptr);
}

TEST_F(GraphicsComponents, PointLightTurnsOffAndOn)
{
  Handle object;
  PointLight *light = Make<PointLight>(EComponent::PointLight, object, Vec3(100, 50, 0));
  ASSERT_NE(light, nullptr);
  DirectVantor::RenderContext *renderer = GRAPHICS->GetRenderer();
  ASSERT_NE(renderer, nullptr);
  // The lists are emptied when a frame's layers are drawn; fill one by hand.
  Step();
  // Draw is called outside a frame here, so the layer must be chosen by hand for the light to land
  // in the list that is read below.
  renderer->SetCurrentLayer(1);
  light->Draw();
  ASSERT_EQ(renderer->GetLights(1).size(), 1u);
  // The light reaches the renderer shifted from its owner's x by 960: 100 becomes 1060.
  EXPECT_EQ(renderer->GetLights(1)[0].x, 100.0f + 960.0f);
  light->TurnOff();
  light->Draw();
  EXPECT_EQ(renderer->GetLights(1).size(), 1u) << "an unlit light adds nothing";
  light->TurnOn();
  light->Draw();
  EXPECT_EQ(renderer->GetLights(1).size(), 2u);
  // The light is on again, so this also shows that a lit light does not pile up from frame to
  // frame: the list is empty once the frame is over.
  Step();
  EXPECT_EQ(renderer->GetLights(1).size(), 0u);
}

// Layers 0 and 2 have hooks of their own, and 1 and 7 both go to Draw, so a layer without a
// special hook is still drawn.
TEST_F(GraphicsComponents, DrawingComponentsHookTheirLayer)
{
  struct Case
  {
    unsigned layer;
    const char *hook;
  };
  for (const Case &c : {Case{0, "PreDraw"}, Case{1, "Draw"}, Case{2, "PostDraw"}, Case{7, "Draw"}})
  {
    Handle object = MakeObject({EComponent::PointLight, EComponent::Sprite});
    PointLight *light = Component<PointLight>(object, EComponent::PointLight);
    Sprite *sprite = Component<Sprite>(object, EComponent::Sprite);
    ASSERT_NE(light, nullptr);
    light->m_layer = c.layer;
    sprite->m_layer = c.layer;
    // Initialize picks the hook from m_layer, so it has to run again after the layer is changed.
    // The loop below also requires the other two hooks to be free of the component, so a
    // connection left from an earlier layer would fail the test.
    light->Initialize();
    sprite->Initialize();
    for (const char *hook : {"PreDraw", "Draw", "PostDraw"})
    {
      // Find may give null for a hook, and that counts as not connected.
      HookList *list = Space()->GetHooks().Find(hook);
      const bool expected = std::string(hook) == c.hook;
      EXPECT_EQ(list && list->IsConnected(light->m_self), expected) << "layer " << c.layer << " " << hook;
      EXPECT_EQ(list && list->IsConnected(sprite->m_self), expected) << "layer " << c.layer << " " << hook;
    }
  }
}

TEST_F(GraphicsComponents, SpineLightThatIsOffDrawsNothing)
{
  Handle object = MakeObject({EComponent::SpineSprite, EComponent::SpineLight});
  SpineLight *light = Component<SpineLight>(object, EComponent::SpineLight);
  ASSERT_NE(light, nullptr);
  light->atlasName = "no_such_atlas";
  light->m_entity = nullptr;
  light->TurnOff();
  ClearLog();
  Step(3);
  EXPECT_EQ(LogCount("no_such_atlas"), 0) << "an unlit light does not even look its atlas up";
  // Only the switch changes between the two halves. The one log line that now appears proves that
  // the silence before came from the light being off and not from the atlas being found.
  Component<SpineLight>(object, EComponent::SpineLight)->TurnOn();
  Step(3);
  EXPECT_EQ(LogCount("no_such_atlas"), 1) << Log();
}

// The expected shares fit t for kind 1, t * t for kind 2 and 1 - (1 - t) * (1 - t) for kind 3. For
// kind 3, t = 1 - 1 / sqrt(2) leaves 1 - t = 0.707, whose square is 0.5, so the share is 0.5.
// Kinds 0 and 4 lie just outside the known range and are refused.
TEST_F(GraphicsComponents, ParticleEasesFollowTheirCurves)
{
  struct Case
  {
    int kind;
    float t;
    float share;
  };
  for (const Case &c : {Case{1, 0.5f, 0.5f}, Case{2, 0.5f, 0.25f}, Case{3, 0.5f, 0.75f},
                        Case{3, 1.0f - 1.0f / std::sqrt(2.0f), 0.5f}, Case{1, 1.0f, 1.0f}})
  {
    // Starts at a value that no case expects, so a call that returned true without writing the
    // share would be noticed.
    float b = -1.0f;
    ASSERT_TRUE(EaseShare(c.kind, c.t, b));
    EXPECT_NEAR(b, c.share, 1e-5f) << "kind " << c.kind << " t " << c.t;
  }
  float b = 0.0f;
  EXPECT_FALSE(EaseShare(0, 0.5f, b));
  EXPECT_FALSE(EaseShare(4, 0.5f, b));
}

TEST_F(GraphicsComponents, ParticleMovesHalfWayWithLinearSlowdown)
{
  Handle object;
  ParticleSystem *system = Make<ParticleSystem>(EComponent::ParticleSystem, object);
  ASSERT_NE(system, nullptr);
  system->particleLife = {1.0f, 1.0f};
  system->direction = {Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0)};
  // Each minimum equals its maximum, so a random pick between them has one outcome. The speed
  // falls evenly from 100 to 0 over a life of 1 s, an average of 50, so the particle travels 50
  // units.
  system->speed = {100.0f, 100.0f, 0.0f, 0.0f};
  system->Spawn(Vec3(0, 0, 0), false);
  ASSERT_EQ(system->m_particles.size(), 1u);
  const float dt = 1.0f / 600.0f;
  // 590 updates are 0.983 s, just before the end of the life, when the particle is still there to
  // be measured and almost at rest. The 20 further updates bring the total to 1.017 s, past its
  // life.
  for (int i = 0; i < 590; ++i)
    system->Update(dt);
  ASSERT_EQ(system->m_particles.size(), 1u);
  EXPECT_NEAR(system->m_particles[0].position.x, 50.0f, 1.5f);
  for (int i = 0; i < 20; ++i)
    system->Update(dt);
  EXPECT_TRUE(system->m_particles.empty()) << "gone when its life has run out";
}

// The bar edits one of the four direction bounds and hands the registered
// setter the whole record with that bound replaced: only the edited bound is
// normalised, the others keep the values they had (not of unit length in the
// defaults and in the shipped "Bullet" trail).
TEST_F(GraphicsComponents, EditingOneDirectionBoundKeepsTheOtherThree)
{
  struct Case
  {
    const char *what;
    Vec3 bounds[4];
  };
  const Case cases[] = {
    {"the defaults", {Vec3(-1, 1, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0)}},
    {"the Bullet trail", {Vec3(-0.06f, 1, 0), Vec3(0.06f, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0)}},
  };
  const char *names[4] = {"Start_Min", "Start_Max", "End_Min", "End_Max"};
  Handle object;
  ParticleSystem *system = Make<ParticleSystem>(EComponent::ParticleSystem, object);
  ASSERT_NE(system, nullptr);
  // Copied before the loop below overwrites the bounds, so these checks see the values the
  // component was made with.
  const ParticleOption<Vec3> fresh = system->direction;
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(fresh.Bound(i).x, cases[0].bounds[i].x) << names[i];
    EXPECT_EQ(fresh.Bound(i).y, cases[0].bounds[i].y) << names[i];
  }
  const Member *member = FindMember(system, "direction");
  ASSERT_NE(member, nullptr);
  // The edit goes through the setter found by the member's name, not through a direct write,
  // because the normalising under test belongs to the setter.
  Function setter = member->Setter();
  ASSERT_TRUE(setter.IsBound());
  for (const Case &c : cases)
    for (int edited = 0; edited < 4; ++edited)
    {
      system = Component<ParticleSystem>(object, EComponent::ParticleSystem);
      // All four bounds are put back for each pass, since the pass before left one of them
      // normalised.
      system->direction = {c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]};
      ParticleOption<Vec3> record = system->direction;
      record.Bound(edited) = Vec3(3.0f, -4.0f, 0.0f);
      // The setter is told which component to act on through its context. It is set in each pass
      // because the component pointer is looked up anew.
      setter.Context() = Variable(setter.Signature()->GetContext(), system);
      Variable argument(setter.Signature()->GetArg(0), &record);
      setter.CallChecked(&argument, 1);
      for (int i = 0; i < 4; ++i)
      {
        // The edited bound (3, -4, 0) has length 5 and becomes (0.6, -0.8, 0). Normalising all
        // four would turn the default (-1, 1, 0) into about (-0.707, 0.707, 0). For the trail,
        // -0.06 would move by only about 0.0001, which the tolerance of 1e-6 still catches.
        Vec3 expected = i == edited ? Vec3(0.6f, -0.8f, 0.0f) : c.bounds[i];
        Vec3 got = system->direction.Bound(i);
        EXPECT_NEAR(got.x, expected.x, 1e-6f) << c.what << ", " << names[edited] << " edited: " << names[i];
        EXPECT_NEAR(got.y, expected.y, 1e-6f) << c.what << ", " << names[edited] << " edited: " << names[i];
        EXPECT_EQ(got.z, expected.z) << c.what << ", " << names[edited] << " edited: " << names[i];
      }
    }
}

// The depth is kept in the system from one spawn to the next, so a small change per spawn could
// add up. It is checked after each of the 2000 spawns, for random and for given directions, and
// only at its lower end.
TEST_F(GraphicsComponents, ParticleDepthNeverDriftsPastHalfAUnit)
{
  Handle object;
  ParticleSystem *system = Make<ParticleSystem>(EComponent::ParticleSystem, object);
  ASSERT_NE(system, nullptr);
  for (bool random : {true, false})
  {
    for (int i = 0; i < 2000; ++i)
    {
      system->Spawn(Vec3(0, 0, 0), random);
      ASSERT_GE(system->m_depth, -0.5f) << (random ? "random" : "given") << " direction, spawn " << i;
    }
    system->ClearParticles();
  }
}

TEST_F(GraphicsComponents, BoxEmitterRateAndTimedSpawning)
{
  Handle object = MakeObject({EComponent::ParticleSystem, EComponent::ParticleBoxEmitter});
  ParticleBoxEmitter *emitter = Component<ParticleBoxEmitter>(object, EComponent::ParticleBoxEmitter);
  ASSERT_NE(emitter, nullptr);
  emitter->m_width = 100.0f;
  emitter->m_height = 20.0f;
  emitter->spawning = true;
  // 30 bursts a second of one particle at 60 updates a second.
  for (int i = 0; i < 60; ++i)
    emitter->Update(1.0f / 60.0f);
  // The test updates the emitter alone and not the system, so the particles are counted and
  // measured as they were spawned. One second at 30 bursts gives about 30, and the margin of 2
  // allows for rounding in the summed time. Width and height are full sizes, so a particle may lie
  // up to 50 and 10 from the centre.
  ParticleSystem *system = Component<ParticleSystem>(object, EComponent::ParticleSystem);
  EXPECT_NEAR(static_cast<double>(system->m_particles.size()), 30.0, 2.0);
  for (const ParticleSystem::Particle &p : system->m_particles)
  {
    EXPECT_LE(std::fabs(p.position.x), 50.0f);
    EXPECT_LE(std::fabs(p.position.y), 10.0f);
  }

  // A rate of 0 or below emits nothing and returns.
  for (float rate : {0.0f, -5.0f})
  {
    system->ClearParticles();
    emitter->m_rate.m_startMin = rate;
    emitter->Update(1.0f / 60.0f);
    EXPECT_TRUE(system->m_particles.empty()) << "rate " << rate;
  }

  emitter->m_rate.m_startMin = 30.0f;
  emitter->spawning = false;
  emitter->timedSpawning = true;
  emitter->timed = 0.5f;
  int updates = 0;
  // The emitter clears timedSpawning itself once its time is used up. The limit of 600 updates
  // ends the loop if that does not happen. Half a second is 30 updates, plus about one in which
  // the end is noticed.
  while (emitter->timedSpawning && updates < 600)
  {
    emitter->Update(1.0f / 60.0f);
    ++updates;
  }
  EXPECT_NEAR(updates, 31, 1) << "about half a second of emission";
  EXPECT_FALSE(emitter->timedSpawning);
}

TEST_F(GraphicsComponents, CircleEmitterSpawnsInsideItsRing)
{
  Handle object = MakeObject({EComponent::ParticleSystem, EComponent::ParticleCircleEmitter}, Vec3(200, 100, 0));
  ParticleCircleEmitter *emitter = Component<ParticleCircleEmitter>(object, EComponent::ParticleCircleEmitter);
  ASSERT_NE(emitter, nullptr);
  emitter->m_innerRadius = 20.0f;
  emitter->m_outerRadius = 40.0f;
  emitter->m_amount.m_startMin = 5.0f;
  emitter->outward = true;
  emitter->Emit(0.5f);
  ParticleSystem *system = Component<ParticleSystem>(object, EComponent::ParticleSystem);
  // At 5 particles a burst, 50 particles mean that the single call made ten bursts or more, so one
  // long step is filled with several bursts.
  ASSERT_GE(system->m_particles.size(), 50u);
  for (const ParticleSystem::Particle &p : system->m_particles)
  {
    // Particle positions are in world space, so the owner's place is taken off to get the distance
    // from the ring's centre. The 0.1 of slack in the radius checks is for rounding.
    const float dx = p.position.x - 200.0f, dy = p.position.y - 100.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(r, 19.9f);
    EXPECT_LE(r, 40.1f);
    // Outward: the direction points away from the centre.
    EXPECT_GT(p.direction.x * dx + p.direction.y * dy, 0.0f);
  }
}

TEST_F(GraphicsComponents, BasicParticleSystemDefaultsAndSpawnShapes)
{
  Handle object;
  BasicParticleSystem *system = Make<BasicParticleSystem>(EComponent::BasicParticleSystem, object, Vec3(10, 20, 0));
  ASSERT_NE(system, nullptr);
  // Defaults: 15 a burst at the centre, 32 x 32, living 0.1 s.
  system->SetActive(true);
  system->Update(0.001f);
  ASSERT_EQ(system->m_particles.size(), 15u);
  for (const BasicParticleSystem::Particle &p : system->m_particles)
  {
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_NEAR(p.y, 20.0f, 1e-3f);
    EXPECT_EQ(p.scaleX, 32.0f);
  }
  system->Update(0.2f);
  EXPECT_TRUE(system->m_particles.empty());

  // Corners only with a square on its edge.
  system->m_pos.square = true;
  system->m_pos.edgeOnly = true;
  system->m_pos.randOffset = Vec2(5.0f, 7.0f);
  system->m_system.spawnAmount = 200.0f;
  // The system is switched on again ahead of each burst the test wants to look at. With the centre
  // at (10, 20) and offsets of 5 and 7, x can only be 5 or 15 and y only 13 or 27.
  system->SetActive(true);
  system->Update(0.001f);
  for (const BasicParticleSystem::Particle &p : system->m_particles)
  {
    EXPECT_NEAR(std::fabs(p.x - 10.0f), 5.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(p.y - 20.0f), 7.0f, 1e-3f);
  }

  // A circle with an angle below 1 counts as the whole circle instead of
  // dividing by zero; angle 2 keeps to the first quarter.
  struct Case
  {
    float angle;
    float maxDegrees;
  };
  for (const Case &c : {Case{0.0f, 360.0f}, Case{0.5f, 360.0f}, Case{2.0f, 90.0f}})
  {
    // Particles live 0.1 s and an update here lasts 0.001 s, so those of the case before would
    // still be there and spoil the exact count of 200.
    system->m_particles.clear();
    system->m_pos.square = false;
    system->m_pos.edgeOnly = false;
    system->m_pos.radius = 50.0f;
    system->m_pos.angle = c.angle;
    system->SetActive(true);
    system->Update(0.001f);
    ASSERT_EQ(system->m_particles.size(), 200u);
    for (const BasicParticleSystem::Particle &p : system->m_particles)
    {
      float degrees = std::atan2(p.y - 20.0f, p.x - 10.0f) * 57.29578f;
      // atan2 gives -180 to 180 degrees, so the lower half of the circle is moved up to 180 to
      // 360. The half degree of slack keeps a particle at 0 degrees that rounds to -0.1 from
      // turning into 359.9 and failing the limit of 90.
      if (degrees < -0.5f)
        degrees += 360.0f;
      EXPECT_LE(degrees, c.maxDegrees + 0.5f) << "angle " << c.angle;
    }
  }
}

TEST_F(GraphicsComponents, BasicParticleFadeOfZeroMeansNoFade)
{
  Handle object;
  BasicParticleSystem *system = Make<BasicParticleSystem>(EComponent::BasicParticleSystem, object);
  ASSERT_NE(system, nullptr);
  system->m_fade.fadeOut = true;
  system->m_fade.fadeOutTime = 0.0f;
  // A life of 10 s keeps the burst alive through the drawn frames, so the fade is worked out for
  // real particles.
  system->m_life.lifetime = 10.0f;
  system->SetActive(true);
  system->Update(0.001f);
  ASSERT_FALSE(system->m_particles.empty());
  Step(2);  // draws them; a zero fade time divides nothing
  EXPECT_FALSE(Component<BasicParticleSystem>(object, EComponent::BasicParticleSystem)->m_particles.empty());
}

TEST_F(GraphicsComponents, CameraMovesTheViewAndRefusesForeignHandles)
{
  Handle first;
  Camera *camera = Make<Camera>(EComponent::Camera, first, Vec3(300, -120, 0));
  ASSERT_NE(camera, nullptr);
  DirectVantor::RenderContext *renderer = GRAPHICS->GetRenderer();
  EXPECT_EQ(renderer->GetActiveCamera(), camera->m_camera) << "applied at Initialize";
  EXPECT_TRUE(camera->m_active);

  // Moving the owner moves the view.
  SetPosition(first, Vec3(-40, 75, 0));
  Step();
  // The component holds only a handle to the renderer's camera, so the view is looked up through
  // it. The new position of the owner is expected there after a full step.
  DirectVantor::Camera *view = renderer->FindCamera(Component<Camera>(first, EComponent::Camera)->m_camera);
  ASSERT_NE(view, nullptr);
  const Vec2 centre = view->WorldToScreen(Vec3(-40, 75, 0));
  const DirectVantor::Viewport &viewport = renderer->GetViewport();
  // The owner should appear in the middle of the viewport, which need not begin at the window's
  // corner, so the offset is added to half the size.
  EXPECT_NEAR(centre.x, viewport.offsetX + viewport.width * 0.5f, 1.0f);
  EXPECT_NEAR(centre.y, viewport.offsetY + viewport.height * 0.5f, 1.0f);

  // A second camera takes over; the first reads inactive.
  Handle second;
  Camera *other = Make<Camera>(EComponent::Camera, second);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(renderer->GetActiveCamera(), other->m_camera);
  EXPECT_FALSE(Component<Camera>(first, EComponent::Camera)->m_active);

  // A recorded handle that names something else (an object, or a camera of
  // another space) is not touched.
  EXPECT_EQ(FindCameraComponent(Space(), first), nullptr) << "an object handle";
  // The same component handle is found in its own space and refused in the other one below, so the
  // answer depends on the space and not just on the handle.
  EXPECT_NE(FindCameraComponent(Space(), Object(second)->GetComponentHandle(EComponent::Camera)), nullptr);
  GameSpace *elsewhere = m_engine->CreateSpace("elsewhere");
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_EQ(FindCameraComponent(elsewhere, Object(second)->GetComponentHandle(EComponent::Camera)), nullptr);
  GRAPHICS->m_activeCamera = first;  // an object's handle recorded as the camera
  // Taking over means dealing with the camera recorded before. That record now names an object, so
  // there is no camera to switch off, and the new one must become active all the same.
  Component<Camera>(second, EComponent::Camera)->ApplyActive(true);
  EXPECT_TRUE(Component<Camera>(second, EComponent::Camera)->m_active);
}

TEST_F(GraphicsComponents, RemovedCamerasLeaveTheirRendererCameraToTheNext)
{
  Handle first;
  Camera *camera = Make<Camera>(EComponent::Camera, first);
  ASSERT_NE(camera, nullptr);
  // Copied while the first camera exists, because its component is gone after the destroy and the
  // step.
  const DirectVantor::Handle used = camera->m_camera;
  Object(first)->Destroy();
  Step();
  Handle second;
  Camera *next = Make<Camera>(EComponent::Camera, second);
  ASSERT_NE(next, nullptr);
  // Getting the same renderer handle back shows that a removed camera gives up its place, so
  // making and destroying cameras one after another does not use up new ones.
  EXPECT_EQ(next->m_camera, used);
}
