#pragma once

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <cstdlib>
#include <string>

namespace Framework::Testing
{
  // tostring of a Lua expression; "<error: ...>" when it raised. The stack
  // is left as it was.
  inline std::string LuaEval(lua_State *L, const std::string &expression)
  {
    int top = lua_gettop(L);
    std::string chunk = "return tostring(" + expression + ")";
    std::string result;
    if (luaL_loadstring(L, chunk.c_str()) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK)
      result = lua_tostring(L, -1);
    else
      result = std::string("<error: ") + lua_tostring(L, -1) + ">";
    lua_settop(L, top);
    return result;
  }

  // The expression's value as a number; a non-number fails the test.
  inline double LuaNumber(lua_State *L, const std::string &expression)
  {
    std::string text = LuaEval(L, expression);
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    EXPECT_TRUE(!text.empty() && end && *end == '\0') << expression << " gave " << text;
    return value;
  }
}
