/*
 * Drives a real Engine one call at a time and checks the order in which it runs its systems,
 * spaces and level changes. Recording systems write each call they get into one shared journal,
 * and their update hooks let a test act or look around in the middle of a frame. Several tests
 * read the engine's members directly to see state such as queued removals or a pending level
 * change. Tests that load levels first move into a temporary content folder, because the engine
 * looks for content relative to the working directory.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/RecordingSystem.h"
#include "engine/core/Engine.h"
#include "platform/clock/Clock.h"
#include "types/space/GameSpace.h"

using namespace Framework;
using Framework::Testing::RecordingSystem;

namespace
{
  // Gives each test a fresh engine and journal. The engine is not initialized here: tests add
  // their systems first and call Initialize themselves when they need it.
  class EngineTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      // These globals outlive a test, so they are set before the engine is made and cannot carry a
      // value over from an earlier one.
      g_WindowActive = true;
      g_EditorMode = false;
      m_engine = new Engine();
    }
    void TearDown() override
    {
      // A test that deletes the engine itself must set the pointer to null, or it would be shut
      // down and deleted a second time here.
      if (m_engine)
      {
        m_engine->Shutdown();
        delete m_engine;
      }
      g_WindowActive = true;
    }

    // The engine deletes the system along with itself, so the returned pointer must not be used
    // after that and must not be deleted by the test.
    RecordingSystem *Add(const char *name)
    {
      auto *system = new RecordingSystem(name, m_journal);
      m_engine->AddSystem(system);
      return system;
    }

    Engine *m_engine = nullptr;
    // The systems still write here while they are being deleted, so the journal has to outlive the
    // engine. It does, as TearDown runs before the fixture's members go.
    std::vector<std::string> m_journal;
  };

  // A working directory holding only the given level and space files, left when the test ends.
  class ContentFolder
  {
  public:
    // The old directory is noted before the constructor's body changes it. Tests hold this object
    // as a local, so the directory is restored before TearDown shuts the engine down.
    ContentFolder() : m_old(boost::filesystem::current_path())
    {
      m_root = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quorvik-%%%%%%%%");
      boost::filesystem::create_directories(m_root / "content/data/levels");
      boost::filesystem::create_directories(m_root / "content/data/spaces");
      boost::filesystem::current_path(m_root);
    }
    ~ContentFolder()
    {
      // Step out before deleting: the process should not stand in a folder that is being removed,
      // and some platforms refuse to remove it.
      boost::filesystem::current_path(m_old);
      boost::filesystem::remove_all(m_root);
    }
    void Level(const std::string &name, const std::string &text) { Write("content/data/levels/" + name + ".level", text); }
    // The smallest space file used here: one line holding the space's name.
    void Space(const std::string &name) { Write("content/data/spaces/" + name + ".space", name + "\r\n"); }

  private:
    void Write(const std::string &path, const std::string &text)
    {
      // Binary mode keeps the line ends exactly as the test gives them; text mode on Windows would
      // turn "\r\n" into "\r\r\n".
      std::ofstream out((m_root / path).string(), std::ios::binary);
      out << text;
    }
    boost::filesystem::path m_old;
    boost::filesystem::path m_root;
  };
}

TEST_F(EngineTest, PublishesItselfUntilDestroyed)
{
  EXPECT_EQ(g_Engine, m_engine);
  EXPECT_EQ(g_Factory, &m_engine->m_factory);
  EXPECT_EQ(g_TraceLog, &m_engine->m_traceLog);
  EXPECT_TRUE(m_engine->IsRunning());
  EXPECT_FALSE(m_engine->m_editing);
  EXPECT_TRUE(m_engine->m_editorLight);
  EXPECT_EQ(m_engine->m_time, 0);
  // Deleted without a Shutdown first: the destructor alone must clear the three globals.
  delete m_engine;
  m_engine = nullptr;
  EXPECT_EQ(g_Engine, nullptr);
  EXPECT_EQ(g_Factory, nullptr);
  EXPECT_EQ(g_TraceLog, nullptr);
}

TEST_F(EngineTest, SystemsRunInTheOrderAdded)
{
  Add("A");
  Add("B");
  Add("C");
  m_engine->Initialize();
  // The journal records a message by its number, so this one shows up as "message10".
  Message message(MSG_ENGINE_STARTED);
  m_engine->SystemMessage(&message);
  m_engine->Update();
  m_engine->Shutdown();
  delete m_engine;
  m_engine = nullptr;

  const std::vector<std::string> expected = {
    "A.register",   "B.register",   "C.register",                  // at once when added
    "A.initialize", "B.initialize", "C.initialize",                //
    "A.message10",  "B.message10",  "C.message10",                 //
    "A.update",     "B.update",     "C.update",                    //
    "A.shutdown",   "B.shutdown",   "C.shutdown",                  //
    "A.delete",     "B.delete",     "C.delete",
  };
  EXPECT_EQ(m_journal, expected);
}

TEST_F(EngineTest, AMessageSentDuringAnUpdateReachesLaterSystemsFirst)
{
  RecordingSystem *input = Add("Input");
  Add("Graphics");
  // The message is delivered inside the SystemMessage call, to the sender as well. Input therefore
  // notes message 5 within its own update, and Graphics gets the new size before it updates in the
  // same frame.
  input->m_onUpdate = [this] {
    ResizeMessage resize(800, 600);
    m_engine->SystemMessage(&resize);
  };
  m_engine->Initialize();
  // Drops the register and initialize entries so that the journal holds this one frame only.
  m_journal.clear();
  m_engine->Update();
  const std::vector<std::string> expected = {"Input.update", "Input.message5", "Graphics.message5", "Graphics.update"};
  EXPECT_EQ(m_journal, expected);
}

TEST_F(EngineTest, SystemsGetTheFixedStepAndTimeAdvancesBy16)
{
  RecordingSystem *system = Add("A");
  m_engine->Initialize();
  for (int i = 0; i < 5; ++i)
    m_engine->Update();
  EXPECT_EQ(system->m_lastDt, 0.0167f);
  // The engine's clock counts whole milliseconds, 5 x 16 = 80, while the step handed to the
  // systems is 0.0167 s, which would add up to 83.5 ms. The two are separate figures and must not
  // be derived from each other.
  EXPECT_EQ(m_engine->m_time, 80);
  EXPECT_EQ(CurTime(), 80);
  EXPECT_EQ(m_engine->m_framerate.GetTimings().count("A"), 1u);
}

TEST_F(EngineTest, MinimalSystemIsValid)
{
  // Takes a system through registration, initializing, a message, an update and, in TearDown, the
  // shutdown. Getting through these calls is most of the test.
  auto *minimal = new Testing::MinimalSystem();
  m_engine->AddSystem(minimal);
  m_engine->Initialize();
  Message message(MSG_ENGINE_STARTED);
  m_engine->SystemMessage(&message);
  m_engine->Update();
  EXPECT_EQ(minimal->GetDebugData(), nullptr);
}

TEST_F(EngineTest, InactiveWindowRunsNothingButInput)
{
  RecordingSystem *input = Add("VantorInput");
  Add("Logic");
  m_engine->m_inputSystem = input;
  m_engine->Initialize();
  GameSpace *space = m_engine->CreateSpace("doomed");
  // Queued before the window goes inactive, so the removal is still due when the paused update
  // runs.
  space->Destroy();
  g_WindowActive = false;
  m_journal.clear();
  m_engine->Update();
  EXPECT_EQ(m_journal, std::vector<std::string>{"VantorInput.update"});
  // Input still runs, but with a step of zero, and the engine's time stands still.
  EXPECT_EQ(input->m_lastDt, 0.0f);
  EXPECT_EQ(m_engine->m_time, 0);
  EXPECT_EQ(m_engine->GetSpace("doomed"), space);  // nothing removed
  // The removal was only put off: the first active update carries it out.
  g_WindowActive = true;
  m_engine->Update();
  EXPECT_EQ(m_engine->GetSpace("doomed"), nullptr);
}

TEST_F(EngineTest, MainLoopPacesFramesAtSixtyPerSecond)
{
  std::vector<uint64_t> starts;
  std::vector<int> passes;  // the main loop's pass that ran each frame
  int pass = 0;
  RecordingSystem *system = Add("A");
  system->m_onUpdate = [&] {
    // When the frame became due, as the controller saw it.
    starts.push_back(*m_engine->m_framerate.m_lastFrameStart);
    passes.push_back(pass);
    if (starts.size() == 3)
      Platform::SleepMilliseconds(50);  // one slow frame
  };
  m_engine->Initialize();
  // A pass that finds no frame due leaves the list as it is and only raises the pass number, so
  // the number of passes is usually far above the eight frames.
  for (; starts.size() < 8; ++pass)
    m_engine->MainLoop();
  const uint64_t frequency = Platform::QueryFrequency();
  for (size_t i = 1; i < starts.size(); ++i)
  {
    double gap = FramerateController::ElapsedSeconds(starts[i - 1], starts[i], frequency);
    EXPECT_GT(gap, 1.0 / 60.0) << "frame " << i;
  }
  // After the slow frame the next one is due at once, in the loop's very next
  // pass (no waiting out several frames), and the gaps above show there is
  // no catching up. Passes, not seconds: a loaded machine may stall anywhere.
  EXPECT_EQ(passes[3], passes[2] + 1);
}

TEST_F(EngineTest, SpaceListAndRemovalOrder)
{
  GameSpace *first = m_engine->CreateSpace("first");
  GameSpace *second = m_engine->CreateSpace("second");
  GameSpace *third = m_engine->CreateSpace("third");
  EXPECT_EQ(m_engine->GetSpace("second"), second);
  EXPECT_EQ(m_engine->GetSpace("missing"), nullptr);

  first->Destroy();
  first->Destroy();  // queued once only
  EXPECT_EQ(m_engine->m_spacesToRemove.size(), 1u);
  m_engine->RemoveQueuedSpaces();
  // The last space moves into the gap instead of the rest shifting down: {first, second, third}
  // becomes {third, second}. Code that walks the list cannot rely on creation order after a
  // removal.
  EXPECT_EQ(m_engine->GetSpaces(), (std::vector<GameSpace *>{third, second}));
  EXPECT_EQ(m_engine->GetSpace("first"), nullptr);
  EXPECT_TRUE(m_engine->m_spacesToRemove.empty());
}

TEST_F(EngineTest, ReplacingANameKeepsTheNewerSpaceReachable)
{
  GameSpace *old = m_engine->CreateSpace("arena");
  GameSpace *newer = m_engine->CreateSpace("arena");
  EXPECT_EQ(m_engine->GetSpace("arena"), newer);
  EXPECT_EQ(m_engine->GetSpaces().size(), 2u);
  // Both spaces share one name and the lookup gives the newer. Removing the older must not take
  // away the name's entry, which now belongs to the other.
  old->Destroy();
  m_engine->RemoveQueuedSpaces();
  EXPECT_EQ(m_engine->GetSpace("arena"), newer);
}

TEST_F(EngineTest, SpacesStartTheFrameAfterTheirCreation)
{
  RecordingSystem *system = Add("Logic");
  GameSpace *made = nullptr;
  // Starts as true so that the check fails unless the hook really read the flag.
  bool startedInItsFrame = true;
  system->m_onUpdate = [&] {
    if (!made)
    {
      made = m_engine->CreateSpace("late");
      startedInItsFrame = made->m_started;
    }
  };
  m_engine->Initialize();
  m_engine->Update();
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(startedInItsFrame);
  // Still not started once the creating frame is over; only the second update starts it.
  EXPECT_FALSE(made->m_started);
  m_engine->Update();
  EXPECT_TRUE(made->m_started);
}

TEST_F(EngineTest, ASpaceDestroyedInAFrameLivesUntilTheLastSystemRan)
{
  GameSpace *space = m_engine->CreateSpace("brief");
  RecordingSystem *early = Add("Early");
  RecordingSystem *late = Add("Late");
  bool seenByLate = false;
  // Destroy only queues the space. Late runs after Early in the same update and must still find it
  // by name; the removal follows once the systems are done.
  early->m_onUpdate = [&] { space->Destroy(); };
  late->m_onUpdate = [&] { seenByLate = m_engine->GetSpace("brief") == space; };
  m_engine->Initialize();
  m_engine->Update();
  EXPECT_TRUE(seenByLate);
  EXPECT_EQ(m_engine->GetSpace("brief"), nullptr);
  EXPECT_TRUE(m_engine->GetSpaces().empty());
}

TEST_F(EngineTest, LevelChangeAppliesOnlyTheLastRequestAfterTheFrame)
{
  ContentFolder content;
  content.Level("First", "SpaceOfFirst\r\n");
  // Mixes an empty first line with both kinds of line end. The names must come out clean and the
  // empty line must not become a space.
  content.Level("Second", "\r\nSpaceOfSecond\r\nOtherOfSecond\n");
  content.Space("SpaceOfFirst");
  content.Space("SpaceOfSecond");
  content.Space("OtherOfSecond");

  GameSpace *before = m_engine->CreateSpace("Before");
  (void)before;
  RecordingSystem *early = Add("Early");
  RecordingSystem *late = Add("Late");
  // No real count here can be 99, so a hook that never ran would show.
  size_t spacesSeenByLate = 99;
  early->m_onUpdate = [&] {
    m_engine->ChangeLevel("First");
    m_engine->ChangeLevel("Second");
  };
  late->m_onUpdate = [&] { spacesSeenByLate = m_engine->GetSpaces().size(); };
  m_engine->Initialize();
  m_engine->Update();

  EXPECT_EQ(spacesSeenByLate, 1u);  // nothing changed while the frame ran
  EXPECT_EQ(m_engine->GetSpace("Before"), nullptr);
  EXPECT_EQ(m_engine->GetSpace("SpaceOfFirst"), nullptr);
  ASSERT_NE(m_engine->GetSpace("SpaceOfSecond"), nullptr);
  ASSERT_NE(m_engine->GetSpace("OtherOfSecond"), nullptr);
  // Spaces are created in the order the level file names them.
  EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "SpaceOfSecond");
  // The request is used up with the frame; left pending, it would load the level again after the
  // next one.
  EXPECT_FALSE(m_engine->m_levelChange);
  EXPECT_TRUE(m_engine->m_levelName.empty());
  // The loaded spaces take part from the next frame on.
  EXPECT_FALSE(m_engine->GetSpace("SpaceOfSecond")->m_started);
}

// A level change may carry what to do with each loaded space (the editor
// opens its start level paused); the request that wins carries its own.
TEST_F(EngineTest, LevelChangeHandsEachSpaceToTheCallbackOfTheLastRequest)
{
  ContentFolder content;
  content.Level("Two", "SpaceA\r\nSpaceB\r\n");
  content.Space("SpaceA");
  content.Space("SpaceB");
  m_engine->Initialize();

  std::vector<std::string> seen;
  m_engine->ChangeLevel("Two", [&](GameSpace *space) { seen.push_back(space->GetName()); });
  m_engine->Update();
  EXPECT_EQ(seen, (std::vector<std::string>{"SpaceA", "SpaceB"}));

  seen.clear();
  m_engine->ChangeLevel("Two", [&](GameSpace *space) { seen.push_back(space->GetName()); });
  // The later request has no callback, and that replaces the earlier one's callback too, although
  // both name the same level.
  m_engine->ChangeLevel("Two");
  m_engine->Update();
  EXPECT_TRUE(seen.empty());
  // A plain request after a finished change must not find a callback left over from before.
  m_engine->ChangeLevel("Two");
  m_engine->Update();
  EXPECT_TRUE(seen.empty());
  ASSERT_NE(m_engine->GetSpace("SpaceB"), nullptr);
}

// A level whose file is missing is found missing before any space goes: the
// game keeps what it shows.
TEST_F(EngineTest, AMissingLevelChangesNothingAndGoesOn)
{
  ContentFolder content;
  m_engine->CreateSpace("Old");
  m_engine->ChangeLevel("Nowhere");
  // Both streams are captured and joined, so the check does not depend on which one the message
  // goes to.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m_engine->Update();
  std::string log = testing::internal::GetCapturedStdout();
  log += testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("The level is not loaded: there is no level file content/data/levels/Nowhere.level"),
            std::string::npos)
    << log;
  ASSERT_EQ(m_engine->GetSpaces().size(), 1u);
  EXPECT_NE(m_engine->GetSpace("Old"), nullptr);
  // The failed request is dropped as well, so the missing file is not looked for again each frame.
  EXPECT_FALSE(m_engine->m_levelChange);
  EXPECT_TRUE(m_engine->IsRunning());
}

TEST_F(EngineTest, QuitLetsTheCurrentFrameFinish)
{
  RecordingSystem *first = Add("First");
  Add("Second");
  first->m_onUpdate = [&] { m_engine->Quit(); };
  m_engine->Initialize();
  m_journal.clear();
  m_engine->Update();
  // Quit only clears the running flag; Second still gets its update in that frame.
  EXPECT_EQ(m_journal, (std::vector<std::string>{"First.update", "Second.update"}));
  EXPECT_FALSE(m_engine->IsRunning());
}

// A quit that comes while a level loads ends the program there: the load
// stops and the level is never entered, so nothing of it starts a frame.
TEST_F(EngineTest, AQuitWhileALevelLoadsLeavesTheLevelUnentered)
{
  ContentFolder content;
  content.Level("Slow", "First\r\nSecond\r\n");
  content.Space("First");
  content.Space("Second");
  RecordingSystem *first = Add("First");
  // Level changes are applied after the systems have run, so a quit from an update is already
  // standing when the load begins. That gives the mid-load case without any timing.
  first->m_onUpdate = [&] { m_engine->Quit(); };
  m_engine->ChangeLevel("Slow");
  m_engine->Update();
  EXPECT_FALSE(m_engine->IsRunning());
  EXPECT_EQ(m_engine->m_levelsEntered, 0);
  EXPECT_TRUE(m_engine->m_currentLevel.empty());
  EXPECT_EQ(m_engine->GetSpace("Second"), nullptr);
  // The request is cleared even though its level was never entered.
  EXPECT_FALSE(m_engine->m_levelChange);
}

TEST_F(EngineTest, TheFrameRateLogTimesEverySystemOfEachDrawnFrame)
{
  Add("VantorInput");
  Add("GameLogic");
  RecordingSystem *graphics = Add("VantorGraphics");
  // Each picture takes at least a millisecond to draw.
  graphics->m_onUpdate = [] { Platform::SleepMilliseconds(1); };
  m_engine->m_frameRateLog.m_enabled = true;
  m_engine->Initialize();
  // A reference, not a copy: the loop below sees the report change as the updates fill it in.
  const FrameRateLog::Report &report = m_engine->m_frameRateLog.GetReport();
  // A report covers a few seconds of frames: wait for the first, within minutes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (report.pictures == 0 && std::chrono::steady_clock::now() < limit)
    m_engine->Update();
  ASSERT_GT(report.pictures, 0);
  ASSERT_EQ(report.systems.size(), 3u);
  EXPECT_EQ(report.systems[0].first, "VantorInput");
  EXPECT_EQ(report.systems[1].first, "GameLogic");
  EXPECT_EQ(report.systems[2].first, "VantorGraphics");
  EXPECT_GE(report.drawMs, 1.0);
  // Drawing is the graphics system's time alone and updating is the sum of the others. With 0.1,
  // 0.2 and 1.1 ms, drawMs is 1.1 and updateMs is 0.3.
  EXPECT_DOUBLE_EQ(report.drawMs, report.systems[2].second);
  EXPECT_DOUBLE_EQ(report.updateMs, report.systems[0].second + report.systems[1].second);
  // The time per picture spans the whole frame, so it cannot be less than the drawing within it.
  EXPECT_GE(report.msPerPicture, report.drawMs);
}
