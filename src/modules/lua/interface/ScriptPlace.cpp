#include "modules/lua/interface/ScriptPlace.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "engine/debug/RepeatedLines.h"
#include "modules/lua/interface/BoundCall.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      // Lua's own chunk ids are shorter than this; a colon further in is
      // part of the message.
      constexpr std::size_t kPositionLength = LUA_IDSIZE + 24;
      // Enough for the engine's own frames between a script and the report.
      constexpr int kLevelsSearched = 16;

      // Where "chunk:" ends when a line number and a colon follow it.
      std::size_t LineAfter(std::string_view text, std::size_t colon)
      {
        std::size_t end = colon + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
          ++end;
        return end > colon + 1 && end < text.size() && text[end] == ':' ? end : std::string_view::npos;
      }
    }

    std::string_view PositionInText(std::string_view text)
    {
      std::size_t from = 0;
      // A string chunk's id quotes its source, which may hold colons.
      if (text.starts_with("[string \""))
      {
        const std::size_t close = text.find("\"]:");
        if (close == std::string_view::npos)
          return {};
        from = close + 2;
      }
      for (std::size_t colon = text.find(':', from); colon != std::string_view::npos && colon < kPositionLength;
           colon = text.find(':', colon + 1))
      {
        // A colon and a blank end a message's first words, not a chunk id.
        if (colon == 0 || (colon + 1 < text.size() && text[colon + 1] == ' '))
          return {};
        const std::size_t end = LineAfter(text, colon);
        if (end != std::string_view::npos)
          return text.substr(0, end);
      }
      return {};
    }

    std::string_view RunningPosition(lua_State *L, PositionBuffer &buffer)
    {
      if (!L)
        return {};
      lua_Debug ar;
      for (int level = 0; level < kLevelsSearched && lua_getstack(L, level, &ar); ++level)
      {
        // Reads the function's record only: runs no script, allocates
        // nothing the collector could take a finalizer's turn in.
        if (!lua_getinfo(L, "Sl", &ar))
          break;
        if (ar.currentline > 0)
        {
          // Written by hand: a report in a loop pays for this every time.
          std::size_t size = std::min(std::strlen(ar.short_src), sizeof(buffer) - 16);
          std::memcpy(buffer, ar.short_src, size);
          buffer[size++] = ':';
          const auto [end, error] = std::to_chars(buffer + size, buffer + sizeof(buffer), ar.currentline);
          return error == std::errc() ? std::string_view(buffer, static_cast<std::size_t>(end - buffer))
                                      : std::string_view(buffer, size - 1);
        }
      }
      return {};
    }

    std::string_view ScriptKey(lua_State *L, std::string_view text, PositionBuffer &buffer)
    {
      const std::string_view position = PositionInText(text);
      if (!position.empty())
        return position;
      const std::string_view running = RunningPosition(L, buffer);
      return running.empty() ? text : running;
    }

    std::string_view ReportKey(lua_State *L, std::string_view text, PositionBuffer &buffer)
    {
      const std::string_view running = RunningPosition(L, buffer);
      return running.empty() ? text : running;
    }

    bool TakeBoundCallLine(lua_State *L, int level, const char *kind, std::string_view named)
    {
      PositionBuffer buffer;
      const std::string_view position = RunningPosition(L ? L : BoundCall::g_callingState, buffer);
      if (position.empty())
        return TakeRepeatedLine(level, kind, named);
      if (named.empty())
        return TakeRepeatedLine(level, kind, position);
      return TakeRepeatedLine(level, kind, std::string(named) + " at " + std::string(position));
    }
  }
}
