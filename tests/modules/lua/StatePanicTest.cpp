// An error no protected call catches ends the program (Lua aborts after its
// panic handler). Its message is a line of the log like any other: a script's
// error text may hold any byte.
#include "modules/lua/interface/StateMemory.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace Framework
{
  namespace
  {
    TEST(StatePanic, TheMessageIsOneEscapedLineOfTheLog)
    {
      const std::filesystem::path out =
          std::filesystem::temp_directory_path() / ("quorvik_panic_" + std::to_string(::getpid()) + ".txt");
      EXPECT_EXIT(
          {
            // The log without an engine writes to standard output.
            if (!std::freopen(out.c_str(), "w", stdout))
              std::_Exit(3);
            lua_State *L = LuaInterface::NewTrackedState();
            lua_pushliteral(L, "bad \x1b[31m\nforged line");
            lua_error(L);
            std::_Exit(4);
          },
          testing::KilledBySignal(SIGABRT), "");
      std::ifstream file(out);
      std::stringstream text;
      text << file.rdbuf();
      std::filesystem::remove(out);
      const std::string log = text.str();
      EXPECT_NE(log.find("PANIC: unprotected error in call to Lua API (bad \\x1b[31m\\nforged line)"), std::string::npos)
          << log;
      EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
      EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
    }
  }
}
