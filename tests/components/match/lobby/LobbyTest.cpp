#include "components/match/lobby/Lobby.h"

#include "components/transform/Transform.h"
#include "modules/lua/LuaEngineFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class LobbyTest : public LuaEngineTest
  {
  protected:
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      GameSpace *scratch = m_engine->CreateSpace("scratch");
      for (const char *name : {"Player1", "Player2", "Player3", "Player4"})
        Cache(scratch, name, {});
      Cache(scratch, "JoinText", {EComponent::SoundEmitter, EComponent::GamePad, EComponent::JoinText});
      m_space = m_engine->CreateSpace("lobby");
      GameObject *lobby = m_space->CreateEmptyObject();
      m_lobby = lobby->m_self;
      for (EComponent type : {EComponent::Transform, EComponent::SoundEmitter, EComponent::LobbyController})
        m_space->GetObject(m_lobby)->AddComponent(m_space->CreateComponent(type));
      // The height the screen drops from; it is set before Initialize, and the landing check
      // counts down from the same 960.
      Place(m_lobby, Vec3(0.0f, 960.0f, 0.0f));
      m_space->GetObject(m_lobby)->Initialize();
      GameObject *tutorial = m_space->CreateEmptyObject();
      m_tutorial = tutorial->m_self;
      m_space->GetObject(m_tutorial)->AddComponent(m_space->CreateComponent(EComponent::TutorialText));
      m_space->GetObject(m_tutorial)->Initialize();
    }

    // Builds a model object in the scratch space, copies it into the factory's archetype of that
    // name and destroys the model. Objects() later searches by m_archetype, so the name written
    // there must be the one the tests ask for.
    void Cache(GameSpace *scratch, const char *name, std::initializer_list<EComponent> extra)
    {
      GameObject *model = MakeObject(scratch);
      Handle self = model->m_self;
      for (EComponent type : extra)
        scratch->GetObject(self)->AddComponent(scratch->CreateComponent(type));
      model = scratch->GetObject(self);
      model->m_name = name;
      Archetype &archetype = m_engine->m_factory.CacheArchetype(name);
      archetype.UpdateFromObject(*model);
      archetype.m_name = name;
      archetype.m_archetype = name;
      model->Destroy();
    }

    void Place(Handle object, const Vec3 &at)
    {
      m_space->GetObject(object)->GetComponent<Transform>(EComponent::Transform)->SetTranslation(at);
    }
    Vec3 At(Handle object)
    {
      return m_space->GetObject(object)->GetComponent<Transform>(EComponent::Transform)->GetTranslation();
    }
    // Null once the lobby object is gone, as after the level change, so tests that may get that
    // far assert it before reading the state.
    LobbyController *Lobby()
    {
      GameObject *o = m_space->GetObject(m_lobby);
      return o ? o->GetComponent<LobbyController>(EComponent::LobbyController) : nullptr;
    }
    // A handle that still resolves is not enough: an object already marked dead counts as gone.
    bool Alive(Handle object)
    {
      GameObject *o = m_space->GetObject(object);
      return o && o->m_alive;
    }
    // Returns raw pointers into the pool, meant for use at once; the tests search again after
    // stepping frames and do not keep them.
    std::vector<GameObject *> Objects(const std::string &archetype)
    {
      std::vector<GameObject *> found;
      ObjectPool &pool = m_space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        auto *object = static_cast<GameObject *>(pool.Get(i));
        if (object->m_alive && object->m_archetype == archetype)
          found.push_back(object);
      }
      return found;
    }
    // Matches the number the text holds now, so a test that changes playerNum has to look it up
    // under the new number.
    JoinText *JoinTextOf(int player)
    {
      for (GameObject *object : Objects("JoinText"))
        if (JoinText *text = object->GetComponent<JoinText>(EComponent::JoinText); text && text->playerNum == player)
          return text;
      return nullptr;
    }
    void Step(int frames)
    {
      for (int i = 0; i < frames; ++i)
        Frame();
    }

    GameSpace *m_space = nullptr;
    Handle m_lobby = Handle::null;
    Handle m_tutorial = Handle::null;
  };
}

TEST_F(LobbyTest, TheScreenLandsAndPutsAJoinTextOnEveryPlace)
{
  Step(1);
  ASSERT_EQ(Objects("JoinText").size(), 4u);
  const Vec3 places[4] = {{-600, -300, 0}, {600, -300, 0}, {600, 300, 0}, {-600, 300, 0}};
  for (int i = 0; i < 4; ++i)
  {
    JoinText *text = JoinTextOf(i);
    ASSERT_NE(text, nullptr) << i;
    Vec3 at = text->GetOwner()->GetComponent<Transform>(EComponent::Transform)->GetTranslation();
    EXPECT_FLOAT_EQ(at.x, places[i].x);
    EXPECT_FLOAT_EQ(at.y, places[i].y);
  }
  Step(60);
  // Down 12 frames at 80, up 6 at 40, down 12 at 20 (at the engine's 1/60 s).
  EXPECT_NEAR(At(m_lobby).y, 960.0f - 12 * 80 + 6 * 40 - 12 * 20, 120.0f);
  EXPECT_EQ(Lobby()->state, 1);
}

TEST_F(LobbyTest, AJoinedPlayerGetsARobotOnItsPlaceAgainAfterDying)
{
  Step(70);
  ASSERT_EQ(Lobby()->state, 1);
  JoinTextOf(1)->Join();
  // The second Join must change nothing: exactly one robot is expected below.
  JoinTextOf(1)->Join();
  Step(1);
  ASSERT_EQ(Objects("Player2").size(), 1u);
  EXPECT_FLOAT_EQ(At(Objects("Player2")[0]->m_self).x, 600.0f);
  EXPECT_TRUE(Objects("Player1").empty());
  Objects("Player2")[0]->Destroy();
  // The robot was destroyed by hand, so the death is announced by hand too; the lobby then has two
  // frames to bring a new one.
  m_space->GetHooks().Call(Events::PlayerDied, 1, -1);
  Step(2);
  EXPECT_EQ(Objects("Player2").size(), 1u);
}

TEST_F(LobbyTest, AJoinTextOutsideThePlayersJoinsNobody)
{
  Step(1);
  for (int number : {-1, 4, 99})
  {
    JoinText *text = JoinTextOf(0);
    text->playerNum = number;
    text->Join();
    // All flags are checked, so a bad number may neither join nor end up on some other player's
    // place.
    for (bool flag : LobbyController::joined)
      EXPECT_FALSE(flag) << number;
    // The text is now found under the bad number; putting back 0 lets the next pass find it with
    // JoinTextOf(0).
    JoinTextOf(number)->playerNum = 0;
  }
}

TEST_F(LobbyTest, StartBeforeAnyoneJoinedIsRememberedAndLeavesForTheArena)
{
  Step(1);
  // Asked during the arrival: acted on once joining begins.
  Lobby()->m_startRequested = true;
  Step(30);
  ASSERT_NE(Lobby(), nullptr);
  EXPECT_EQ(Lobby()->state, 0);
  Step(40);
  ASSERT_NE(Lobby(), nullptr);
  EXPECT_EQ(Lobby()->state, 2);
  // "GameStart" took the join texts and the tutorial text along.
  Step(1);
  EXPECT_TRUE(Objects("JoinText").empty());
  EXPECT_FALSE(Alive(m_tutorial));
  // The level change takes the lobby's space with it (this space is gone after).
  int frames = 0;
  // The limit of 400 frames, about 6.7 s, ends the loop if the level never changes; the time
  // checks below then fail.
  while (m_engine->GetSpace("lobby") && frames < 400)
  {
    Frame();
    ++frames;
  }
  m_space = nullptr;
  // The leaving began somewhere in the steps above: 3.5 s at most remain.
  EXPECT_GT(frames * 0.0167f, 2.5f);
  EXPECT_LE(frames * 0.0167f, 3.55f);
  EXPECT_NE(m_engine->GetSpace("Asteroid"), nullptr);
}

TEST_F(LobbyTest, PlayersInTheLobbyGoWhenTheMatchStarts)
{
  Step(70);
  // The first and the last player, so that both ends of the range are cleared.
  JoinTextOf(0)->Join();
  JoinTextOf(3)->Join();
  Step(1);
  ASSERT_EQ(Objects("Player1").size() + Objects("Player4").size(), 2u);
  Lobby()->m_startRequested = true;
  Step(2);
  EXPECT_TRUE(Objects("Player1").empty());
  EXPECT_TRUE(Objects("Player4").empty());
}
