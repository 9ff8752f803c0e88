// Names from files and scripts reach the log through many call sites, most of
// which print them as they are. The log's sinks make every line plain, so
// whatever route a name takes it cannot paint the terminal or forge a line.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "components/audio/SoundEmitter.h"
#include "components/graphics/Sprite.h"
#include "engine/debug/LogEscape.h"
#include "engine/debug/LogQuote.h"
#include "modules/lua/interface/LuaInterface.h"
#include "support/HeadlessEngine.h"
#include "support/LogFileText.h"
#include "systems/audio/SoundInstance.h"

namespace Framework
{
  namespace
  {
    // A terminal clear, a colour and two lines that look like the log's own.
    const std::string s_forged = "\x1b[2J\x1b[31mRED\n00:00:00 [INFO]     FORGED Level Lobby entered\nx.png";
    const std::string s_written = "\\x1b[2J\\x1b[31mRED\\n00:00:00 [INFO]     FORGED Level Lobby entered\\nx.png";
    const std::string s_forgedLine = "00:00:00 [INFO]     FORGED";

    class LogRoutes : public testing::Test
    {
    public:
      void SetUp() override
      {
        m_logFile = std::tmpfile();
        ASSERT_NE(m_logFile, nullptr);
        TestSupport::HeadlessOptions options;
        options.m_graphics = true;
        options.m_logFile = m_logFile;
        m_headless = std::make_unique<TestSupport::HeadlessEngine>(options);
        testing::internal::CaptureStdout();
        m_headless->Initialize();
        testing::internal::GetCapturedStdout();
        m_engine = m_headless->m_engine;
        m_folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quorvik-log-%%%%%%%%");
        boost::filesystem::create_directories(m_folder);
      }

      void TearDown() override
      {
        m_headless.reset();
        boost::system::error_code ignored;
        boost::filesystem::remove_all(m_folder, ignored);
      }

      // Everything the engine's log holds so far.
      std::string Log() const { return TestSupport::LogFileText(m_logFile); }

      // A space file of one object holding the given component blocks.
      GameSpace *LoadSpace(const std::string &name, const std::string &components)
      {
        const std::string path = (m_folder / (name + ".space")).string();
        std::ofstream(path, std::ios::binary) << name << "\r\nGameObject\r\n{\r\n  name std::string \"" << name
                                              << "\"\r\n  archetype std::string \"\"\r\n" << components << "}\r\n";
        return m_engine->m_factory.LoadSpaceFile(path);
      }

      std::unique_ptr<TestSupport::HeadlessEngine> m_headless;
      Engine *m_engine = nullptr;
      std::FILE *m_logFile = nullptr;
      boost::filesystem::path m_folder;
    };

    struct Route
    {
      const char *name;
      // Sends the forged name on its way; gives what it wrote to standard
      // error (the assert printer's stream).
      std::function<std::string(LogRoutes &)> send;
    };

    TEST_F(LogRoutes, NoNameWritesRawBytesOrAForgedLine)
    {
      const Route routes[] = {
        {"a sprite's texture in a space file",
         [](LogRoutes &t) {
           GameSpace *space = t.LoadSpace("Painted", "  Sprite\r\n  {\r\n    m_spriteName std::string \"" + s_forged +
                                                         "\"\r\n  }\r\n");
           EXPECT_NE(space, nullptr);
           GameObject *object = space ? space->GetObjectPool().GetAs<GameObject>(0) : nullptr;
           auto *sprite = object ? object->GetComponent<Sprite>(EComponent::Sprite) : nullptr;
           EXPECT_TRUE(sprite && sprite->m_spriteName == s_forged) << "the file's name reached the sprite";
           return std::string();
         }},
        {"a sound a component plays",
         [](LogRoutes &t) {
           GameSpace *space = t.LoadSpace("Loud", "  SoundEmitter\r\n  {\r\n  }\r\n");
           GameObject *object = space ? space->GetObjectPool().GetAs<GameObject>(0) : nullptr;
           auto *emitter = object ? object->GetComponent<SoundEmitter>(EComponent::SoundEmitter) : nullptr;
           EXPECT_NE(emitter, nullptr);
           SoundInstance instance;
           if (emitter)
           {
             EXPECT_FALSE(emitter->Play(s_forged, &instance));
           }
           return std::string();
         }},
        {"a script's error",
         [](LogRoutes &t) {
           lua_State *L = t.m_engine->GetLuaState();
           const std::string chunk = "function ForgeLogLine() error('\\27[2J\\27[31mRED\\n00:00:00 [INFO]     "
                                     "FORGED Level Lobby entered\\nx.png', 0) end";
           EXPECT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK);
           lua_settop(L, 0);
           LuaInterface::Call(L, "ForgeLogLine");
           return std::string();
         }},
        {"a space's name in an assert",
         [](LogRoutes &t) {
           GameSpace *space = t.m_engine->CreateSpace(s_forged.c_str());
           EXPECT_NE(space, nullptr);
           testing::internal::CaptureStderr();
           while (space && space->CreateEmptyObject())
           {
           }
           return testing::internal::GetCapturedStderr();
         }},
      };
      for (const Route &route : routes)
      {
        SCOPED_TRACE(route.name);
        const std::size_t before = Log().size();
        const std::string err = route.send(*this);
        const std::string written = Log().substr(before) + err;
        // A route that refuses the name quotes it, cut, as refusals do.
        EXPECT_TRUE(written.find(s_written) != std::string::npos ||
                    written.find(LogQuote(s_forged)) != std::string::npos)
          << written;
        EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
        EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        EXPECT_NE(written.compare(0, s_forgedLine.size(), s_forgedLine), 0) << written;
        EXPECT_EQ(written.find("\n" + s_forgedLine), std::string::npos) << written;
        EXPECT_EQ(written.find("\nx.png"), std::string::npos) << written;
      }
    }

    // A name of hundreds of kilobytes reaches the log through a file, a script and an
    // assert; whatever the route, each line holds at most the sink's limit
    // and a note of what it left out, so the log stays a few lines long.
    TEST_F(LogRoutes, NoNameMakesALineLongerThanTheSinksLimit)
    {
      const std::string huge = std::string(256 * 1024, 'n') + "\x1b";
      struct Cut
      {
        const char *name;
        // Whether the line must say what it left out: a content name may
        // also be refused, with the name shown in part, before it is logged.
        bool noted;
        std::function<std::string(LogRoutes &)> send;
      };
      const Cut routes[] = {
        {"a sprite's texture in a space file", false,
         [&](LogRoutes &t) {
           EXPECT_NE(t.LoadSpace("Long", "  Sprite\r\n  {\r\n    m_spriteName std::string \"" + huge + "\"\r\n  }\r\n"),
                     nullptr);
           return std::string();
         }},
        {"an atlas in a space file", false,
         [&](LogRoutes &t) {
           EXPECT_NE(t.LoadSpace("Atlas", "  SpineSprite\r\n  {\r\n    atlasName std::string \"" + huge +
                                              "\"\r\n  }\r\n"),
                     nullptr);
           return std::string();
         }},
        {"a script's error", true,
         [](LogRoutes &t) {
           lua_State *L = t.m_engine->GetLuaState();
           EXPECT_EQ(luaL_dostring(L, "function LongError() error(string.rep('e', 256 * 1024), 0) end"), LUA_OK);
           lua_settop(L, 0);
           LuaInterface::Call(L, "LongError");
           return std::string();
         }},
        {"a space's name in an assert", true,
         [&](LogRoutes &t) {
           GameSpace *space = t.m_engine->CreateSpace(huge.c_str());
           EXPECT_NE(space, nullptr);
           testing::internal::CaptureStderr();
           while (space && space->CreateEmptyObject())
           {
           }
           return testing::internal::GetCapturedStderr();
         }},
      };
      // The header, the limit, the note and the line end.
      const std::size_t longest = std::string("00:00:00 [WARNING]  ").size() + LOG_TEXT_LIMIT + 50;
      for (const Cut &route : routes)
      {
        SCOPED_TRACE(route.name);
        const std::size_t before = Log().size();
        const std::string err = route.send(*this);
        const std::string written = Log().substr(before) + err;
        EXPECT_LT(written.size(), 64u * 1024u);
        std::size_t lines = 0;
        for (std::size_t at = 0; at < written.size(); ++lines)
        {
          std::size_t end = written.find('\n', at);
          if (end == std::string::npos)
            end = written.size();
          EXPECT_LE(end - at, longest) << written.substr(at, 200);
          at = end + 1;
        }
        EXPECT_GE(lines, 1u);
        if (route.noted)
        {
          EXPECT_NE(written.find(" bytes left out) ... "), std::string::npos) << written.substr(0, 300);
        }
      }
    }
  }
}
