/*
 * Runs the real engine without a visible program around it and gives tests short calls to drive
 * it. SetUp builds the engine and an empty space, and TearDown takes them down again. Time moves
 * only in Step, so the input helpers just queue key events or set pad state for the next frame to
 * read. The object helpers take a Handle and look it up on each call, in the given space or else
 * in m_space. The log helpers read the same FILE the engine's trace log writes to, so ClearLog has
 * to change both pointers together.
 */
#include "components/GameplayFixture.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "components/transform/Transform.h"
#include "engine/core/FramerateController.h"
#include "types/object/Archetype.h"
#include "modules/meta/TypeInfo.h"
#include "platform/window/Window.h"
#include "support/LogFileText.h"
#include "support/LuaEval.h"
#include "systems/input/InputManager.h"

namespace Framework::Testing
{
  void GameplayTest::SetUp()
  {
    GameplayOptions options = Options();
    // The engine's log owns the file from here and closes it with the engine.
    m_logFile = std::tmpfile();
    options.m_logFile = m_logFile;
    m_headless = std::make_unique<TestSupport::HeadlessEngine>(options);
    // These are borrowed pointers into m_headless, valid only until TearDown resets it.
    m_engine = m_headless->m_engine;
    m_input = m_headless->m_input;
    m_padBot = m_headless->m_padBot;
    ::testing::internal::CaptureStdout();
    m_headless->Initialize();
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(m_engine->GetLuaState(), nullptr);
    m_space = m_engine->CreateSpace("test");
    ASSERT_NE(m_space, nullptr);

    // Only a name is chosen here; DefineArchetype creates the folder when it first needs it.
    m_tempFolder = (boost::filesystem::temp_directory_path() /
                    boost::filesystem::unique_path("quorvik-gameplay-%%%%-%%%%"))
                     .string();
  }

  void GameplayTest::TearDown()
  {
    // The virtual pads go while the engine's pads are still up.
    m_pads.clear();
    m_headless.reset();
    m_engine = nullptr;
    m_logFile = nullptr;
    // With an error code remove_all does not throw, so a test that never made the folder ends
    // cleanly.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(m_tempFolder, ignored);
    // This global outlives the engine, so a test that cleared it would otherwise affect the next
    // one.
    g_WindowActive = true;
  }

  float GameplayTest::Dt() { return FramerateController().GetDt(); }

  // The key-up events are pushed after Update, so the frame just run saw the key down and the
  // following one sees it go up. Step(0) leaves a tap pending.
  void GameplayTest::Step(int frames)
  {
    for (int i = 0; i < frames; ++i)
    {
      m_engine->Update();
      // A tapped key is up again by the next frame.
      for (unsigned key : m_tapped)
        Platform::PushKeyEvent(static_cast<int>(key), false);
      m_tapped.clear();
    }
  }

  void GameplayTest::StepSeconds(float seconds)
  {
    // The small tolerance absorbs float error: a quotient of 30.00001 stays 30 frames, while 30.5
    // becomes 31.
    int frames = static_cast<int>(std::ceil(seconds / Dt() - 1e-4f));
    Step(std::max(frames, 1));
  }

  GameSpace *GameplayTest::Space() const { return m_space; }

  // The loaded space does not become m_space, so pass it to the object helpers explicitly.
  GameSpace *GameplayTest::LoadSpaceFile(const std::string &path)
  {
    GameSpace *space = m_engine->m_factory.LoadSpaceFile(path);
    EXPECT_NE(space, nullptr) << "could not load " << path;
    return space;
  }

  void GameplayTest::LoadLevel(const std::string &name)
  {
    // The change is carried out by the frame that follows. m_space then points to the first space
    // in the engine's list, or is null when there is none, so a pointer from before the call must
    // not be used.
    m_engine->ChangeLevel(name.c_str());
    Step();
    m_space = nullptr;
    if (!m_engine->GetSpaces().empty())
      m_space = m_engine->GetSpaces().front();
  }

  void GameplayTest::LoadArchetypes(const std::string &folder)
  {
    std::vector<std::string> paths;
    for (auto &entry : boost::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".arche")
        paths.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the load order the same on every machine.
    std::sort(paths.begin(), paths.end());
    // Reading an archetype file makes one object and caches the archetype;
    // the object itself goes at once.
    GameSpace *scratch = m_engine->CreateSpace("archetype scratch");
    for (const std::string &path : paths)
    {
      std::string name = boost::filesystem::path(path).stem().string();
      // An entry already cached under this name goes first, so the one from the file takes its
      // place.
      m_engine->m_factory.m_archetypes.erase(name);
      GameObject *object = m_engine->m_factory.LoadObjectFromArchetypeFile(scratch, path);
      EXPECT_NE(object, nullptr) << "could not read " << path;
    }
    // The scratch space is emptied and removed here without a Step, so loading archetypes costs
    // the test no frame.
    scratch->Clear();
    scratch->Cleanup();
    m_engine->RemoveSpace(scratch);
    m_engine->RemoveQueuedSpaces();
  }

  void GameplayTest::DefineArchetype(const std::string &name, const std::string &text)
  {
    // Each call writes to a numbered subfolder, since LoadArchetypes reads every archetype file in
    // the folder it gets. The inner block closes the stream before that read, so the text is on
    // disk.
    boost::filesystem::path folder = boost::filesystem::path(m_tempFolder) / ("set" + std::to_string(std::rand()));
    boost::filesystem::create_directories(folder);
    {
      std::ofstream out((folder / (name + ".arche")).string(), std::ios::binary);
      out << text;
    }
    LoadArchetypes(folder.string());
  }

  void GameplayTest::DefineArchetype(const std::string &name, Handle model, GameSpace *space)
  {
    GameObject *object = Object(model, space);
    ASSERT_NE(object, nullptr) << "no model object for " << name;
    // The name is set on the model before UpdateFromObject reads it, and on the cached archetype
    // afterwards.
    object->m_archetype = name;
    Archetype &archetype = m_engine->m_factory.CacheArchetype(name);
    archetype.UpdateFromObject(*object);
    archetype.m_archetype = name;
    object->Destroy();
  }

  Handle GameplayTest::Spawn(const std::string &archetype, const Vec3 &position, GameSpace *space)
  {
    space = space ? space : m_space;
    GameObject *object = space ? space->CreateObject(archetype.c_str()) : nullptr;
    EXPECT_NE(object, nullptr) << "no archetype " << archetype;
    if (!object)
      return Handle::null;
    Handle self = object->m_self;
    // This replaces the position stored in the archetype. An object without a Transform is still
    // returned, just not placed.
    SetPosition(self, position, space);
    return self;
  }

  Handle GameplayTest::MakeObject(std::initializer_list<EComponent> types, const Vec3 &position, GameSpace *space)
  {
    space = space ? space : m_space;
    GameObject *object = space->CreateEmptyObject();
    Handle self = object->m_self;
    // Transform goes first and is skipped in the list, so {GamePad, Transform} gives Transform,
    // then GamePad. Other repeated types are not filtered.
    std::vector<EComponent> all{EComponent::Transform};
    for (EComponent type : types)
      if (type != EComponent::Transform)
        all.push_back(type);
    for (EComponent type : all)
    {
      GameComponent *component = space->CreateComponent(type);
      EXPECT_NE(component, nullptr) << "no creator for component type " << static_cast<int>(type);
      // The object is looked up by handle each time, so nothing here relies on its address staying
      // the same while components are created.
      if (component)
        space->GetObject(self)->AddComponent(component);
    }
    // The position is set before Initialize, so components can already read it there.
    if (auto *transform = space->GetObject(self)->GetComponent<Transform>(EComponent::Transform))
      transform->SetTranslation(position);
    space->GetObject(self)->Initialize();
    return self;
  }

  GameObject *GameplayTest::Object(Handle object, GameSpace *space) const
  {
    space = space ? space : m_space;
    return space ? space->GetObject(object) : nullptr;
  }

  Vec3 GameplayTest::Position(Handle object, GameSpace *space) const
  {
    auto *transform = Component<Transform>(object, EComponent::Transform, space);
    EXPECT_NE(transform, nullptr) << "the object has no transform";
    return transform ? transform->GetTranslation() : Vec3(0, 0, 0);
  }

  void GameplayTest::SetPosition(Handle object, const Vec3 &position, GameSpace *space)
  {
    if (auto *transform = Component<Transform>(object, EComponent::Transform, space))
      transform->SetTranslation(position);
  }

  // Handles come back in pool order, not in order of creation.
  std::vector<Handle> GameplayTest::ObjectsOf(const std::string &archetype, GameSpace *space) const
  {
    space = space ? space : m_space;
    std::vector<Handle> found;
    if (!space)
      return found;
    ObjectPool &pool = space->GetObjectPool();
    for (std::uint32_t i = 0; i < pool.Count(); ++i)
    {
      auto *object = pool.GetAs<GameObject>(i);
      if (object && object->m_alive && object->m_archetype == archetype)
        found.push_back(object->m_self);
    }
    return found;
  }

  // Slots follow the order of attachment, so AttachPad(2) on an empty list attaches three pads. A
  // slot that already has one is left alone.
  void GameplayTest::AttachPad(int slot)
  {
    while (static_cast<int>(m_pads.size()) <= slot)
    {
      auto pad = std::make_unique<Platform::VirtualPad>();
      ASSERT_TRUE(pad->Attach()) << "no virtual pad for slot " << m_pads.size();
      m_pads.push_back(std::move(pad));
    }
  }

  void GameplayTest::DetachPads() { m_pads.clear(); }

  // The whole record is replaced: fields left out of the input go back to zero, which is how
  // ReleasePad works.
  void GameplayTest::SetPad(int slot, const PadInput &input)
  {
    ASSERT_TRUE(slot >= 0 && slot < static_cast<int>(m_pads.size())) << "pad " << slot << " is not attached";
    Platform::VirtualPad &pad = *m_pads[slot];
    pad.SetButtons(input.m_buttons);
    pad.SetThumbs(input.m_lx, input.m_ly, input.m_rx, input.m_ry);
    pad.SetTriggers(input.m_leftTrigger, input.m_rightTrigger);
  }

  void GameplayTest::KeyDown(unsigned key) { Platform::PushKeyEvent(static_cast<int>(key), true); }

  void GameplayTest::KeyUp(unsigned key) { Platform::PushKeyEvent(static_cast<int>(key), false); }

  void GameplayTest::TapKey(unsigned key)
  {
    KeyDown(key);
    m_tapped.push_back(key);
  }

  // The name is the one in the type record, which may differ from the C++ field. A null component
  // also fails the test.
  const Member *GameplayTest::FindMember(const GameComponent *component, const char *name) const
  {
    const TypeInfo *type = component ? component->m_typeInfo : nullptr;
    const Member *member = type ? type->GetMember(name) : nullptr;
    EXPECT_NE(member, nullptr) << "no reflected member " << name;
    return member;
  }

  lua_State *GameplayTest::Lua() const { return m_engine->GetLuaState(); }

  void GameplayTest::Run(const std::string &code)
  {
    lua_State *L = Lua();
    if (luaL_dostring(L, code.c_str()) != LUA_OK)
      ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
    // Clears the chunk's results or the error message, so repeated calls do not grow the Lua
    // stack.
    lua_settop(L, 0);
  }

  std::string GameplayTest::Eval(const std::string &expression) { return LuaEval(Lua(), expression); }

  double GameplayTest::Number(const std::string &expression) { return LuaNumber(Lua(), expression); }

  void GameplayTest::SetHandle(const char *name, Handle handle)
  {
    // Going through a signed 32-bit value keeps the sign, so the null handle arrives as -1 and not
    // 4294967295.
    lua_pushinteger(Lua(), static_cast<lua_Integer>(static_cast<std::int32_t>(handle)));
    lua_setglobal(Lua(), name);
  }

  std::string GameplayTest::Log() const { return TestSupport::LogFileText(m_logFile); }

  // Matches do not overlap: "aa" is found once in "aaa". The needle needs at least one character,
  // because the search advances by its length.
  int GameplayTest::LogCount(const std::string &needle) const
  {
    const std::string text = Log();
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
      ++count;
    return count;
  }

  void GameplayTest::ClearLog()
  {
    if (!m_logFile)
      return;
    // A fresh file in the engine's log, so earlier lines never match.
    std::FILE *fresh = std::tmpfile();
    if (!fresh)
      return;
    // The engine closes only the file it holds at the end, so the old one is closed here. Nothing
    // may be logged until m_file is replaced below. If no new file could be made, the old log
    // stays in use.
    std::fclose(m_logFile);
    m_logFile = fresh;
    m_engine->m_traceLog.m_file = fresh;
  }
}
