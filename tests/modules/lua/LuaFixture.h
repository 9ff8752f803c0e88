/*
 * Gives Lua start-up tests a scratch folder, a Lua state and helpers to query it. A test writes
 * its scripts first, then calls Start, which fills L; Eval and Run need that state. TearDown
 * closes it and deletes the folder.
 */
#pragma once

#include "modules/lua/interface/LuaInterface.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace Framework
{
  // Runs the start-up inside a scratch folder so each test brings its own
  // interface script (or none).
  class LuaStartTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      m_home = std::filesystem::current_path();
      // The process id and test name keep test processes running side by side out of each other's
      // folders.
      m_dir = std::filesystem::temp_directory_path() /
              ("quorvik_lua_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(m_dir);
      std::filesystem::create_directories(m_dir / "content/lua/engine/includes");
    }

    void TearDown() override
    {
      LuaInterface::CloseState(L);
      // A failed assertion may leave the process inside the scratch folder, so step out before
      // deleting it.
      std::filesystem::current_path(m_home);
      std::filesystem::remove_all(m_dir);
    }

    void WriteScript(const std::string &relative, const std::string &text)
    {
      std::filesystem::path path = m_dir / relative;
      std::filesystem::create_directories(path.parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // Start reads it.
      std::ofstream(path) << text;
    }

    // Builds the state in the scratch folder; returns stdout + stderr.
    std::string Start()
    {
      std::filesystem::current_path(m_dir);
      std::string log = Captured([this] { L = LuaInterface::CreateState(); });
      std::filesystem::current_path(m_home);
      return log;
    }

    static std::string Captured(const std::function<void()> &body)
    {
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      body();
      std::string out = ::testing::internal::GetCapturedStdout();
      return out + ::testing::internal::GetCapturedStderr();
    }

    // "type(lfs)" runs as "return tostring(type(lfs))"; a compile or runtime error yields
    // "<error>", and the stack height is restored either way.
    std::string Eval(const std::string &expression)
    {
      int top = lua_gettop(L);
      std::string chunk = "return tostring(" + expression + ")";
      std::string result = "<error>";
      if (luaL_loadstring(L, chunk.c_str()) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK)
        result = lua_tostring(L, -1);
      lua_settop(L, top);
      return result;
    }

    void Run(const std::string &code)
    {
      // A failure returns from Run only, not from the calling test.
      ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
      lua_settop(L, 0);
    }

    lua_State *L = nullptr;
    std::filesystem::path m_home;
    std::filesystem::path m_dir;
  };
}
