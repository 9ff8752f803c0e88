/*
 * Checks how SoundEmitter and SoundPlayer register with the factory and how they start and stop
 * sounds. Apart from the registration test, the tests share a fixture that starts the audio system
 * before the engine and then opens a space. A test attaches a component to a new object, plays
 * through it, calls Update() and compares Playing() with the count it expects. The later tests end
 * a player in different ways, or move it in memory, and check that its loops follow.
 */
#include "systems/audio/AudioFixture.h"

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/meta/TypeOf.h"
#include "systems/gamelogic/GameLogic.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace AudioTest;
using namespace Framework;

namespace
{
  // A running audio system on the standard folder and an engine whose factory
  // holds the sound components, with one space. The engine goes first at the
  // end, so components still alive stop their sounds on a live system.
  class SoundComponentsTest : public AudioSystemTest
  {
  protected:
    void SetUp() override
    {
      // The order matters: the folder is written before the audio system starts, and the
      // components are registered once the engine exists, because they go into its factory. The
      // space comes last, so it can create them.
      AudioSystemTest::SetUp();
      WriteStandardFolder(m_folder);
      Start();
      m_engine = new Engine();
      m_audio->RegisterComponents();
      m_space = m_engine->CreateSpace("sounds");
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
      AudioSystemTest::TearDown();
    }

    // Puts a new component on a new empty object and returns it, with the object's handle if the
    // caller asks for one. T must be the class that belongs to type, because the cast is not
    // checked.
    template <typename T>
    T *Attach(EComponent type, Handle *objectHandle = nullptr)
    {
      GameObject *object = m_space->CreateEmptyObject();
      Handle handle = object->m_self;
      auto *component = static_cast<T *>(m_space->CreateComponent(type));
      // The object is looked up by handle here and again below instead of reusing the raw pointer,
      // since pooled things can move when their pool grows. The returned pointer has the same
      // limit, so tests that create more components keep the handle.
      m_space->GetObject(handle)->AddComponent(component);
      if (objectHandle)
        *objectHandle = handle;
      return m_space->GetObject(handle)->template GetComponent<T>(type);
    }

    Engine *m_engine = nullptr;
    GameSpace *m_space = nullptr;
  };
}

TEST(SoundComponentRegistration, TheAudioSystemsEmitterReplacesTheGameLogicsOne)
{
  // Uses its own engine instead of the fixture, whose setup has already registered the audio
  // components and would hide the replacement.
  Engine engine;
  engine.AddSystem(new GameLogic());
  const int emitterType = static_cast<int>(EComponent::SoundEmitter);
  // Kept to compare addresses later; it is not dereferenced once the audio system has registered
  // its own creator.
  ComponentCreator *fromLogic = g_Factory->GetCreator(emitterType);
  ASSERT_NE(fromLogic, nullptr);
  EXPECT_EQ(g_Factory->GetCreator(static_cast<int>(EComponent::SoundPlayer)), nullptr);

  VantorAudio audio;  // its components register without the system running
  audio.RegisterComponents();
  ComponentCreator *fromAudio = g_Factory->GetCreator(emitterType);
  ASSERT_NE(fromAudio, nullptr);
  EXPECT_NE(fromAudio, fromLogic);
  EXPECT_EQ(fromAudio->m_type, emitterType);
  EXPECT_EQ(g_Factory->GetComponentType(EComponent::SoundEmitter), GET_TYPE(SoundEmitter));
  ComponentCreator *player = g_Factory->GetCreator(static_cast<int>(EComponent::SoundPlayer));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->m_objectSize, sizeof(SoundPlayer));
  EXPECT_EQ(g_Factory->GetComponentType(EComponent::SoundPlayer), GET_TYPE(SoundPlayer));
  // Shut down by hand while audio is still alive. Locals are destroyed in reverse order, so audio
  // goes before the engine does.
  engine.Shutdown();
}

TEST_F(SoundComponentsTest, EmitterPlaysThroughTheAudioSystem)
{
  auto *emitter = Attach<SoundEmitter>(EComponent::SoundEmitter);
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->m_audio, m_audio.get());
  // Paused, so the one-shots cannot end between the updates, however slow
  // the machine: the counts are of sounds started, not of sounds heard.
  m_audio->PauseAll(true);

  SoundInstance shot;
  // Play fills in the caller's record. A file name gives KIND_FILE and a channel index of 0 or
  // more, while the event path below gives KIND_EVENT.
  EXPECT_TRUE(emitter->Play("blip", &shot));
  EXPECT_EQ(shot.m_kind, SoundInstance::KIND_FILE);
  EXPECT_GE(shot.m_channelIndex, 0);
  SoundInstance event;
  EXPECT_TRUE(emitter->Play("SFX/Jump", &event));
  EXPECT_EQ(event.m_kind, SoundInstance::KIND_EVENT);
  Update();
  EXPECT_EQ(Playing(), 2);

  SoundInstance looped;
  // The mode is read from the record, so it has to be set before the call.
  looped.m_mode = SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(emitter->Play("music_loop", &looped));
  Update();
  // The two paused one-shots still count, so the loop makes three.
  EXPECT_EQ(Playing(), 3);
  EXPECT_TRUE(m_audio->StopSound(&looped));

  SoundInstance unknown;
  // An unknown name and a null record are both refused with false, and the log check below shows
  // that neither causes an FMOD error.
  EXPECT_FALSE(emitter->Play("no_such_sound", &unknown));
  EXPECT_FALSE(emitter->Play("blip", nullptr));
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(SoundComponentsTest, EmitterWithoutAnAudioSystemPlaysNothing)
{
  auto *emitter = Attach<SoundEmitter>(EComponent::SoundEmitter);
  ASSERT_NE(emitter, nullptr);
  // The emitter was attached while the system was alive. Once the system is gone, a refused Play
  // must leave its m_audio null and not pointing at the destroyed system.
  m_audio->Shutdown();
  m_audio.reset();
  ASSERT_EQ(g_Audio, nullptr);
  SoundInstance record;
  EXPECT_FALSE(emitter->Play("blip", &record));
  EXPECT_EQ(emitter->m_audio, nullptr);
}

TEST_F(SoundComponentsTest, PlayerStartsALoopOnceAndStopsItOnce)
{
  auto *player = Attach<SoundPlayer>(EComponent::SoundPlayer);
  ASSERT_NE(player, nullptr);
  player->PlayLoop("music_loop");
  // The second call finds the loop already running under that name and starts nothing, so the
  // count stays at 1.
  player->PlayLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 1);
  ASSERT_TRUE(player->IsPlaying("music_loop"));
  EXPECT_EQ(player->FindLoop("music_loop")->m_mode, SoundInstance::MODE_LOOPED);

  player->StopLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 0);
  // The second stop must not reach a sound that took the freed channel.
  SoundInstance other;
  other.m_mode = SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(m_audio->Play("blip", &other));
  player->StopLoop("music_loop");
  // Stopping a name the player never played is ignored; the other sound is still counted below.
  player->Stop("never_played", 7);
  Update();
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(m_audio->StopSound(&other));

  SoundInstance quiet(0.25f);
  quiet.m_mode = SoundInstance::MODE_ONE_SHOT;
  // The player takes the volume from the record but forces its own copy to MODE_LOOPED, so the
  // loop can be found and stopped by name later.
  player->Play("music_loop", &quiet);
  ASSERT_TRUE(player->IsPlaying("music_loop"));
  EXPECT_EQ(player->FindLoop("music_loop")->m_mode, SoundInstance::MODE_LOOPED);
  EXPECT_EQ(player->FindLoop("music_loop")->m_volume, 0.25f);
  EXPECT_EQ(quiet.m_mode, SoundInstance::MODE_ONE_SHOT);  // the caller's record is only read
  Update();
  // The other sound was stopped above, which leaves the quiet loop alone.
  EXPECT_EQ(Playing(), 1);
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(SoundComponentsTest, DestroyingThePlayerStopsItsLoops)
{
  Handle object = Handle::null;
  auto *player = Attach<SoundPlayer>(EComponent::SoundPlayer, &object);
  ASSERT_NE(player, nullptr);
  player->PlayLoop("music_loop");
  player->PlayLoop("Theme");
  Update();
  ASSERT_EQ(Playing(), 2);

  m_space->GetObject(object)->Destroy();
  // The object is checked after Cleanup, not straight after Destroy. The assertion below makes
  // sure the silence comes from an object that is really gone.
  m_space->Cleanup();
  ASSERT_EQ(m_space->GetObject(object), nullptr);
  Update();
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(SoundComponentsTest, RemovingThePlayerFromItsObjectStopsItsLoops)
{
  Handle object = Handle::null;
  auto *player = Attach<SoundPlayer>(EComponent::SoundPlayer, &object);
  player->PlayLoop("music_loop");
  Update();
  ASSERT_EQ(Playing(), 1);
  // The object itself stays alive here; losing the component has to be enough to stop the loop.
  m_space->GetObject(object)->RemoveComponent(EComponent::SoundPlayer);
  m_space->Cleanup();
  Update();
  EXPECT_EQ(Playing(), 0);
}

// The pool grows by moving its players; a moved player keeps its loops, and
// the moved-from shell stops nothing.
TEST_F(SoundComponentsTest, PlayersKeepTheirLoopsWhenTheirPoolGrows)
{
  Handle first = Handle::null;
  // The returned pointer is used once and dropped, because growing the pool moves the player. The
  // handle finds it again afterwards.
  Attach<SoundPlayer>(EComponent::SoundPlayer, &first)->PlayLoop("music_loop");
  Update();
  ASSERT_EQ(Playing(), 1);

  const std::uint32_t capacity = GameSpace::s_initialCapacity;
  // With the first player already in the pool, this many more makes capacity + 1, so the pool must
  // grow at least once. The extra players belong to no object and play nothing.
  for (std::uint32_t i = 0; i < capacity; ++i)
    ASSERT_NE(m_space->CreateComponent(EComponent::SoundPlayer), nullptr);
  Update();
  EXPECT_EQ(Playing(), 1);

  SoundPlayer *moved = m_space->GetObject(first)->GetComponent<SoundPlayer>(EComponent::SoundPlayer);
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(moved->IsPlaying("music_loop"));
  // Starts nothing if the moved player still holds its record. A lost record would show up as a
  // second sound.
  moved->PlayLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 1);
  moved->StopLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 0);
}

// A space whose scripts would not let it empty removes its objects without
// them; their players still stop what they play.
TEST_F(SoundComponentsTest, ObjectsRemovedWithoutScriptsStopTheirLoops)
{
  Attach<SoundPlayer>(EComponent::SoundPlayer)->PlayLoop("music_loop");
  Attach<SoundPlayer>(EComponent::SoundPlayer)->PlayLoop("Theme");
  Update();
  ASSERT_EQ(Playing(), 2);
  // No Cleanup call follows: the pool must be empty and the loops stopped by this call and one
  // audio update.
  m_space->RemoveObjectsWithoutScripts();
  Update();
  EXPECT_EQ(m_space->GetObjectPool().Count(), 0u);
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}
