// A content file is judged by the open it is read through: each load opens
// its file once, whichever route asks for it, so nothing can change between
// a look and the read.
#include "engine/core/ContentEngineFixture.h"

#include "engine/factory/Factory.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace Framework
{
  namespace
  {
    // The opens of the files of the content folders, by file name, seen by
    // the kernel while it lives. Closes are watched too: the kernel merges
    // an event with the one queued just before it when they are alike, so
    // two opens only count as two with the close between them.
    class OpenCounter
    {
    public:
      OpenCounter()
      {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const char *folder : {"content/data/levels", "content/data/spaces", "cache/spaces"})
          ::inotify_add_watch(m_fd, folder, IN_OPEN | IN_CLOSE);
      }
      ~OpenCounter() { ::close(m_fd); }
      OpenCounter(const OpenCounter &) = delete;
      OpenCounter &operator=(const OpenCounter &) = delete;

      std::map<std::string, int> Take()
      {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof(buffer))) > 0;)
          for (char *at = buffer; at < buffer + got;)
          {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0 && (event->mask & IN_OPEN))
              ++opens[event->name];
            at += sizeof(inotify_event) + event->len;
          }
        return opens;
      }

      int m_fd = -1;
    };
  }

  class OpenOnce : public ContentEngineTest
  {
  };

  TEST_F(OpenOnce, EveryLoadOpensEachOfItsFilesOnce)
  {
    std::filesystem::create_directories("cache/spaces");
    std::ofstream("content/data/levels/Arena.level", std::ios::binary) << "Floor\r\nSky\r\n";
    std::ofstream("content/data/spaces/Floor.space", std::ios::binary) << "Floor\r\n";
    std::ofstream("content/data/spaces/Sky.space", std::ios::binary) << "Sky\r\n";
    std::ofstream("cache/spaces/Floor.level", std::ios::binary) << "Floor\r\n";
    const std::map<std::string, int> level = {{"Arena.level", 1}, {"Floor.space", 1}, {"Sky.space", 1}};
    struct Step
    {
      const char *route;
      std::function<void()> load;
      std::map<std::string, int> opens;
    };
    const Step steps[] = {
      {"engine.ChangeLevel",
       [this] {
         EXPECT_EQ(luaL_dostring(L, "engine.ChangeLevel('Arena')"), LUA_OK);
         Frame();
       },
       level},
      {"LoadLevel", [this] { m_engine->m_factory.LoadLevel("Arena"); }, level},
      {"LoadLevelFile", [this] { m_engine->m_factory.LoadLevelFile("content/data/levels/Arena.level"); }, level},
      {"LoadSpace", [this] { m_engine->m_factory.LoadSpace("Floor"); }, {{"Floor.space", 1}}},
      {"LoadSnapshot", [this] { m_engine->m_factory.LoadSnapshot("Floor"); }, {{"Floor.level", 1}}},
    };
    for (const Step &step : steps)
    {
      const char *route = step.route;
      OpenCounter counter;
      std::string log = Logged(step.load);
      EXPECT_EQ(counter.Take(), step.opens) << route << "\n" << log;
      Run("engine.Wipe()");
      Frame();
      ASSERT_TRUE(m_engine->GetSpaces().empty()) << route;
    }
  }

  // A save reads the file it replaces once, to back it up.
  TEST_F(OpenOnce, ASaveOpensTheFileItReplacesOnce)
  {
    GameSpace *space = m_engine->CreateSpace("Floor");
    ASSERT_TRUE(m_engine->m_factory.SaveSpace(space, "Floor"));
    ASSERT_TRUE(m_engine->m_factory.SaveSnapshot(space));
    const std::pair<const char *, std::function<bool()>> saves[] = {
      {"SaveSpace", [&] { return m_engine->m_factory.SaveSpace(space, "Floor"); }},
      {"SaveSnapshot", [&] { return m_engine->m_factory.SaveSnapshot(space); }},
    };
    for (const auto &[route, save] : saves)
    {
      OpenCounter counter;
      EXPECT_TRUE(save()) << route;
      // The temporary is opened to be written; the file itself only to be read.
      std::map<std::string, int> opens = counter.Take();
      const std::string file = std::string(route) == "SaveSpace" ? "Floor.space" : "Floor.level";
      EXPECT_EQ(opens[file], 1) << route;
    }
  }
}
