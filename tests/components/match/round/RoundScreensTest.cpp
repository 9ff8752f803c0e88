#include "components/match/round/RoundResults.h"
#include "components/match/round/RoundText.h"

#include "components/graphics/Sprite.h"
#include "components/match/MatchFixture.h"
#include "engine/factory/ComponentCreator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class RoundScreensTest : public MatchTest
  {
  protected:
    template <typename Edit>
    Handle MakeScreen(EComponent type, const Vec3 &at, Edit edit)
    {
      GameObject *object = m_space->CreateEmptyObject();
      Handle self = object->m_self;
      for (EComponent plain : {EComponent::Transform, EComponent::SoundEmitter, type})
        m_space->GetObject(self)->AddComponent(m_space->CreateComponent(plain));
      m_space->GetObject(self)->GetComponent<Transform>(EComponent::Transform)->SetTranslation(at);
      edit(m_space->GetObject(self));
      m_space->GetObject(self)->Initialize();
      return self;
    }

    float X(Handle object)
    {
      GameObject *o = m_space->GetObject(object);
      return o ? o->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x : 0.0f;
    }
    bool Alive(Handle object)
    {
      GameObject *o = m_space->GetObject(object);
      return o && o->m_alive;
    }
    RoundResults *Results(Handle object)
    {
      GameObject *o = m_space->GetObject(object);
      return o ? o->GetComponent<RoundResults>(EComponent::RoundResults) : nullptr;
    }
  };

  // The width and height a PNG's header gives, or (0, 0) for a file that is
  // missing or no PNG.
  std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string &path)
  {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char *>(header), sizeof header) || header[1] != 'P' || header[12] != 'I')
      return {0, 0};
    auto word = [&](int at) {
      return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
             std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]);
    };
    return {word(16), word(20)};
  }
}

TEST_F(RoundScreensTest, ATitleRushesInCrawlsThroughTheMiddleAndLeavesFast)
{
  Handle title = MakeScreen(EComponent::RoundText, Vec3(-1000.0f, 0.0f, 0.0f), [](GameObject *o) {
    o->GetComponent<RoundText>(EComponent::RoundText)->LeftToRight = true;
  });
  std::vector<float> xs;
  for (int frame = 0; frame < 400 && Alive(title); ++frame)
  {
    xs.push_back(X(title));
    Frame();
  }
  ASSERT_GT(xs.size(), 13u);
  EXPECT_FLOAT_EQ(xs[12], -40.0f);
  EXPECT_FLOAT_EQ(xs[13], -37.5f);
  // Through the middle at the crawl, out again at the rush.
  bool crawled = false;
  for (std::size_t i = 1; i < xs.size(); ++i)
  {
    float step = xs[i] - xs[i - 1];
    if (xs[i - 1] > -100.0f && xs[i - 1] < 100.0f)
    {
      EXPECT_FLOAT_EQ(step, 2.5f) << i;
      crawled = true;
    }
    else
      EXPECT_FLOAT_EQ(step, 80.0f) << i;
  }
  EXPECT_TRUE(crawled);
  EXPECT_FALSE(Alive(title));
  // Gone on the first frame it started beyond the kill range.
  EXPECT_GT(xs.back(), 1000.0f);
  EXPECT_LE(xs[xs.size() - 2], 1000.0f);
}

TEST_F(RoundScreensTest, AConfiguredNumberCrossesTheMiddleFaster)
{
  Handle number = MakeScreen(EComponent::RoundText, Vec3(1000.0f, 0.0f, 0.0f), [](GameObject *) {});
  RoundText::Configure(m_space->GetObject(number), false, false, 3, 10.0f);
  RoundText *text = m_space->GetObject(number)->GetComponent<RoundText>(EComponent::RoundText);
  EXPECT_EQ(text->number, 3);
  EXPECT_FALSE(text->text);
  // A negative number or speed leaves the setting alone.
  RoundText::Configure(m_space->GetObject(number), false, false, -1, -1.0f);
  text = m_space->GetObject(number)->GetComponent<RoundText>(EComponent::RoundText);
  EXPECT_EQ(text->number, 3);
  EXPECT_FLOAT_EQ(text->middleSpeed, 10.0f);
  Step(12);
  EXPECT_FLOAT_EQ(X(number), 40.0f);
  int frames = 0;
  while (X(number) > -100.0f && frames < 100)
  {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 14);
}

TEST_F(RoundScreensTest, ResultsLandMarkTheBestAndFlyOutWithTheirChips)
{
  CacheArchetype("winner_chip");
  Chips()->m_roundKills[0] = 2;
  Chips()->m_roundKills[1] = 2;
  Handle screen = MakeScreen(EComponent::RoundResults, Vec3(0.0f, 950.0f, 0.0f), [](GameObject *) {});
  RoundResults::Show(m_space->GetObject(screen), m_match, static_cast<int>(GameMode::FreeForAll), 6.0f);
  int frames = StepUntil([&] { return Results(screen)->m_showing; }, 100);
  EXPECT_NEAR(frames * 0.0167f, 0.5f, 0.05f);
  // Two chips on consecutive frames, at their rows: the first with the
  // frame the figures show.
  EXPECT_EQ(CountObjects("winner_chip"), 1);
  Step(1);
  EXPECT_EQ(CountObjects("winner_chip"), 2);
  RoundResults *results = Results(screen);
  EXPECT_TRUE(results->m_isWinner[0] && results->m_isWinner[1]);
  EXPECT_FALSE(results->m_isWinner[2] || results->m_isWinner[3]);
  GameObject *first = m_space->GetObject(results->m_winnerChips[0]);
  GameObject *second = m_space->GetObject(results->m_winnerChips[1]);
  ASSERT_TRUE(first && second);
  EXPECT_FLOAT_EQ(first->GetComponent<Transform>(EComponent::Transform)->GetTranslation().y, 252.0f);
  EXPECT_FLOAT_EQ(second->GetComponent<Transform>(EComponent::Transform)->GetTranslation().y, 116.0f);
  // After the display time it rises away and takes the chips along.
  frames = StepUntil([&] { return !Alive(screen); }, 1000);
  EXPECT_GE(frames, 0);
  EXPECT_NEAR(frames * 0.0167f, 6.0f, 0.5f);
  Step(1);
  EXPECT_EQ(CountObjects("winner_chip"), 0);
}

TEST_F(RoundScreensTest, SuddenDeathMarksNobodyAndTheFinalResultsStay)
{
  CacheArchetype("winner_chip");
  Chips()->m_roundAliveTime[2] = 40.0f;
  Chips()->m_chips[3] = 5;
  Handle sudden = MakeScreen(EComponent::RoundResults, Vec3(0.0f, 950.0f, 0.0f), [](GameObject *) {});
  RoundResults::Show(m_space->GetObject(sudden), m_match, static_cast<int>(GameMode::SuddenDeath), 6.0f);
  Handle final = MakeScreen(EComponent::RoundResults, Vec3(0.0f, 950.0f, 0.0f), [](GameObject *) {});
  RoundResults::Show(m_space->GetObject(final), m_match, static_cast<int>(GameMode::GameOver), 15.0f);
  StepSeconds(20.0f);
  EXPECT_FALSE(Alive(sudden));
  ASSERT_TRUE(Alive(final));
  EXPECT_FLOAT_EQ(Results(final)->m_showTimer, 15.0f);
  EXPECT_TRUE(Results(final)->m_isWinner[3]);
  EXPECT_EQ(CountObjects("winner_chip"), 1);
}

// The TV lands where its faces are drawn for (10 below the middle), and the
// final results turn it to the game-over face: a picture the art tool draws,
// of the TV's own size, so the figures written over it fall on its rows.
TEST_F(RoundScreensTest, TheFinalResultsTurnTheTvToTheGameOverFace)
{
  struct Case
  {
    GameMode mode;
    const char *face;
  };
  const Case cases[] = {{GameMode::FreeForAll, "ResultsTV.png"}, {GameMode::GameOver, "screen_end.png"}};
  const auto tvSize = PngSize("content/ResultsTV.png");
  ASSERT_NE(tvSize.first, 0u) << "the art tool draws content/ResultsTV.png";
  // The fixture's engine has no graphics system to make sprites, and a space
  // has pools only for the kinds known when it is made: the TV goes in a
  // space of its own. A sprite without a renderer only keeps its name.
  static ComponentCreatorType<Sprite> sprites(EComponent::Sprite);
  m_engine->m_factory.AddComponentCreator(&sprites, GET_TYPE(Sprite));
  GameSpace *space = m_engine->CreateSpace("results");
  for (const Case &c : cases)
  {
    Handle screen = space->CreateEmptyObject()->m_self;
    for (EComponent type : {EComponent::Transform, EComponent::Sprite, EComponent::RoundResults})
      space->GetObject(screen)->AddComponent(space->CreateComponent(type));
    GameObject *tv = space->GetObject(screen);
    tv->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(0.0f, 950.0f, 0.0f));
    tv->GetComponent<Sprite>(EComponent::Sprite)->m_spriteName = "ResultsTV.png";
    tv->Initialize();
    RoundResults::Show(space->GetObject(screen), m_match, static_cast<int>(c.mode), 15.0f);
    auto results = [&] { return space->GetObject(screen)->GetComponent<RoundResults>(EComponent::RoundResults); };
    ASSERT_GE(StepUntil([&] { return results()->m_showing; }, 100), 0);
    tv = space->GetObject(screen);
    EXPECT_FLOAT_EQ(tv->GetComponent<Transform>(EComponent::Transform)->GetTranslation().y, -10.0f);
    const std::string face = tv->GetComponent<Sprite>(EComponent::Sprite)->m_spriteName;
    EXPECT_EQ(face, c.face);
    EXPECT_EQ(PngSize("content/" + face), tvSize) << face;
    tv->Destroy();
    Step(1);
  }
}

// A round's results come with no display time of their own (-1): they show
// for the screen's 6 s rather than not at all.
TEST_F(RoundScreensTest, ARoundsResultsKeepTheirOwnDisplayTime)
{
  Chips()->m_roundKills[2] = 1;
  Handle screen = MakeScreen(EComponent::RoundResults, Vec3(0.0f, 950.0f, 0.0f), [](GameObject *) {});
  RoundResults::Show(m_space->GetObject(screen), m_match, static_cast<int>(GameMode::FreeForAll), -1.0f);
  EXPECT_FLOAT_EQ(Results(screen)->m_showTimer, 6.0f);
  StepSeconds(5.0f);
  ASSERT_TRUE(Alive(screen));
  EXPECT_TRUE(Results(screen)->m_showing);
  EXPECT_TRUE(Results(screen)->m_isWinner[2]);
  StepSeconds(3.0f);
  EXPECT_FALSE(Alive(screen));
}

TEST_F(RoundScreensTest, ResultsWithoutASourceOrPartsDoNotFail)
{
  GameObject *bare = m_space->CreateEmptyObject();
  Handle self = bare->m_self;
  m_space->GetObject(self)->AddComponent(m_space->CreateComponent(EComponent::RoundResults));
  m_space->GetObject(self)->Initialize();
  Handle text = m_space->CreateEmptyObject()->m_self;
  m_space->GetObject(text)->AddComponent(m_space->CreateComponent(EComponent::RoundText));
  m_space->GetObject(text)->Initialize();
  StepSeconds(8.0f);
  EXPECT_TRUE(Results(self)->m_arrived);
}

TEST(RoundFigures, SecondsShowWithTwoDecimalsInFiveCharacters)
{
  char figure[32];
  std::snprintf(figure, sizeof figure, "%5.2f", 3.14159);
  EXPECT_EQ(std::string(figure), " 3.14");
}

// The game-over verdict names the players the final results mark as having
// the most chips: one winner, a tie, or nobody while no chip was won.
TEST_F(RoundScreensTest, TheFinalResultsNameTheirWinners)
{
  struct Case
  {
    int chips[4];
    const char *verdict;
  };
  const Case cases[] = {
    {{3, 9, 2, 0}, "PLAYER 2 WINS!"},
    {{6, 1, 6, 0}, "PLAYERS 1 AND 3 WIN!"},
    {{4, 4, 0, 4}, "PLAYERS 1, 2 AND 4 WIN!"},
    {{0, 0, 0, 0}, "NO WINNER"},
  };
  CacheArchetype("winner_chip");
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.verdict);
    for (int i = 0; i < 4; ++i)
      Chips()->m_chips[i] = c.chips[i];
    Handle final = MakeScreen(EComponent::RoundResults, Vec3(0.0f, 950.0f, 0.0f), [](GameObject *) {});
    RoundResults::Show(m_space->GetObject(final), m_match, static_cast<int>(GameMode::GameOver), 15.0f);
    StepSeconds(1.0f);
    ASSERT_TRUE(Results(final));
    EXPECT_EQ(Results(final)->WinnerLine(), c.verdict);
    m_space->GetObject(final)->Destroy();
    StepSeconds(0.1f);
  }
  // The way out names both ways the round controller leaves game over.
  EXPECT_NE(std::string(RoundResults::LEAVE_PROMPT).find("Back "), std::string::npos);
  EXPECT_NE(std::string(RoundResults::LEAVE_PROMPT).find("Backspace"), std::string::npos);
}
