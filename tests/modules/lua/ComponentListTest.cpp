// The engine's list of script component names, which the editor's object
// bar offers, comes from the scripts the engine loads at start-up: every
// name they register, sorted, and nothing else.
#include "LuaEngineFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    namespace fs = std::filesystem;

    void Write(const fs::path &path, const std::string &text)
    {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << text;
    }

    // A content folder of the engine's own interface script and a few
    // scripts of a game, made in a temporary folder that the test runs in.
    class ScriptFolder
    {
    public:
      ScriptFolder()
      {
        m_previous = fs::current_path();
        m_root = fs::temp_directory_path() / ("quorvik-components-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        const fs::path includes = "content/lua/engine/includes";
        fs::create_directories(m_root / includes);
        fs::copy_file(m_previous / includes / "interface.lua", m_root / includes / "interface.lua");
        fs::current_path(m_root);
      }
      ~ScriptFolder()
      {
        fs::current_path(m_previous);
        std::error_code error;
        fs::remove_all(m_root, error);
      }

      fs::path m_previous;
      fs::path m_root;
    };
  }

  // The engine starts in each test, once its scripts are written.
  class ComponentListTest : public LuaEngineTest
  {
  protected:
    void SetUp() override {}
    void TearDown() override
    {
      if (m_engine)
        LuaEngineTest::TearDown();
    }

    // The list the engine holds once started on the folder's scripts.
    std::vector<std::string> StartUp()
    {
      LuaEngineTest::SetUp();
      return m_engine->GetComponentList();
    }

    ScriptFolder m_folder;
  };

  TEST_F(ComponentListTest, StartUpSendsEveryRegisteredScriptComponent)
  {
    Write("content/lua/match/Hud.lua", "components.Register('Hud', {})\n"
                                       "components.Register('Banner', { Attach = function() end })\n");
    Write("content/lua/intro/Music.lua", "components.Register('Music', {})\n");
    // A script that registers nothing, and one that hears the end of loading.
    Write("content/lua/intro/Title.lua", "hook.Add('LuaLoaded', 'title', function() titleLoaded = true end)\n");

    EXPECT_EQ(StartUp(), (std::vector<std::string>{"Banner", "Hud", "Music"}));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("titleLoaded"), "true");
  }

  // Scripts that spoil the registry leave the list empty; the others still
  // hear that loading is done.
  TEST_F(ComponentListTest, ASpoiledRegistryStillEndsTheLoading)
  {
    Write("content/lua/a/Spoil.lua", "components.Register('Hud', {}) components.types = 5\n");
    Write("content/lua/b/Title.lua", "hook.Add('LuaLoaded', 'title', function() titleLoaded = true end)\n");

    EXPECT_TRUE(StartUp().empty());
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("titleLoaded"), "true");
  }
}
