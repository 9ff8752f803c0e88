/*
 * Checks which spaces the game logic updates in a frame and when destroyed objects go. Components
 * made by Ticker count their hook calls, while an Observer system placed after the logic looks up
 * a watched handle in the same frame. Tests use Engine::Update for whole frames and call
 * GameLogic::Update directly to act as if a space had been made partway through one.
 */
#include "types/SpaceFixture.h"

#include "engine/core/ISystem.h"
#include "systems/gamelogic/GameLogic.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Reads, after the logic update of the same frame, whether a handle still resolves.
  class Observer : public ISystem
  {
  public:
    void Update(float) override
    {
      // m_resolved starts out true and is left alone without a space, so a false can only come
      // from a failed lookup.
      if (m_space)
        m_resolved = m_space->GetObject(m_watch) != nullptr;
    }
    std::string GetName() override { return "Observer"; }
    GameSpace *m_space = nullptr;
    Handle m_watch = Handle::null;
    bool m_resolved = true;
  };

  class Logic : public SpaceTest
  {
  protected:
    void SetUp() override
    {
      SpaceTest::SetUp();
      m_logic = new GameLogic();
      m_observer = new Observer();
      // The order matters: the logic is added first so that the observer updates after it within a
      // frame.
      m_engine->AddSystem(m_logic);
      m_engine->AddSystem(m_observer);
      m_engine->Initialize();
    }

    TickComponent *Ticker(GameSpace *space)
    {
      GameObject *object = space->CreateEmptyObject();
      // In this fixture the Camera type creates a TickComponent, which is what makes the cast
      // valid.
      auto *tick = static_cast<TickComponent *>(space->CreateComponent(EComponent::Camera));
      object->AddComponent(tick);
      object->Initialize();
      return tick;
    }

    GameLogic *m_logic = nullptr;
    Observer *m_observer = nullptr;
  };
}

TEST_F(Logic, PausedSpacesSkipLogicButKeepFrame)
{
  GameSpace *other = m_engine->CreateSpace("other");
  Handle running = Ticker(m_space)->m_self;
  Handle paused = Ticker(other)->m_self;
  other->SetPaused(true);
  m_engine->Update();  // both spaces existed before the frame: both take part
  auto *a = m_space->GetHandles().GetAs<TickComponent>(running);
  auto *b = other->GetHandles().GetAs<TickComponent>(paused);
  EXPECT_EQ(a->m_logic, 1);
  EXPECT_EQ(a->m_frame, 1);
  EXPECT_EQ(a->m_lastDt, 0.0167f);
  // A pause stops the logic hook alone; the frame hook still runs once.
  EXPECT_EQ(b->m_logic, 0);
  EXPECT_EQ(b->m_frame, 1);
}

TEST_F(Logic, ASpaceMadeDuringAFrameWaitsForTheNext)
{
  m_engine->Update();
  GameSpace *late = m_engine->CreateSpace("late");
  Handle tick = Ticker(late)->m_self;
  GameObject *dead = late->CreateEmptyObject();
  Handle deadHandle = dead->m_self;
  dead->Destroy();
  m_logic->Update(0.0167f);  // not started: no hooks, no cleanup
  EXPECT_EQ(late->GetHandles().GetAs<TickComponent>(tick)->m_logic, 0);
  EXPECT_NE(late->GetObject(deadHandle), nullptr);
  m_engine->Update();
  EXPECT_EQ(late->GetHandles().GetAs<TickComponent>(tick)->m_logic, 1);
  EXPECT_EQ(late->GetObject(deadHandle), nullptr);
}

TEST_F(Logic, ObjectsDestroyedInAHandlerGoAtTheEndOfTheLogicUpdate)
{
  auto *killer = Ticker(m_space);
  // The handle is taken before the frame, because the killer and its owner are both gone
  // afterwards.
  Handle victim = killer->m_owner;
  killer->m_destroyOwner = true;
  auto *watcher = Ticker(m_space);  // connected later: runs after the killer
  watcher->m_watch = victim;
  Handle watcherHandle = watcher->m_self;
  m_observer->m_space = m_space;
  m_observer->m_watch = victim;
  m_engine->Update();
  EXPECT_TRUE(m_space->GetHandles().GetAs<TickComponent>(watcherHandle)->m_watchResolved);
  // The observer runs later in the same frame and already finds nothing, so the removal belongs to
  // the logic update and not to the end of the frame.
  EXPECT_FALSE(m_observer->m_resolved);
  EXPECT_EQ(m_space->GetObject(victim), nullptr);
}

TEST_F(Logic, CountsOnlyStartedSpaces)
{
  Ticker(m_space);
  m_engine->Update();
  auto *stats = static_cast<GameLogic::Statistics *>(m_logic->GetDebugData());
  EXPECT_EQ(stats->m_spaces, 1);
  m_engine->CreateSpace("unstarted")->CreateEmptyObject();
  m_logic->Update(0.0167f);  // as if the space had been made earlier in this frame
  // The same statistics object is filled again by each update, so the pointer stays usable and a
  // second space would show up here as 2.
  EXPECT_EQ(stats->m_spaces, 1);
  EXPECT_EQ(stats->m_objects, 1);
  EXPECT_EQ(stats->m_components, 1);
  EXPECT_EQ(g_GameLogic, m_logic);
}
