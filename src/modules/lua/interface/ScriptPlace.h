#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // Where in the scripts a line comes from, for the count of repeated
    // lines: a designer's mistake is one place, whatever its messages say
    // (a counter, an address, words that change), and another place's error
    // is news however many places fail every frame.

    // The position Lua put at the start of an error's text ("chunk:line"),
    // or empty where it put none (error(msg, 0), a text of the engine's).
    std::string_view PositionInText(std::string_view text);
    // Room for a position: Lua's chunk ids are shorter than this.
    using PositionBuffer = char[96];

    // "chunk:line" of the innermost script function running in the state,
    // past the C functions above it (a bound call, a message handler, the
    // error function), written into the buffer; empty where no script runs.
    std::string_view RunningPosition(lua_State *L, PositionBuffer &buffer);
    // What a raised error is known by: the position Lua gave it, else the
    // running script's (L may be null: none), else its text.
    std::string_view ScriptKey(lua_State *L, std::string_view text, PositionBuffer &buffer);
    // What a script's own report is known by: the line that made it, else
    // its text.
    std::string_view ReportKey(lua_State *L, std::string_view text, PositionBuffer &buffer);
    // Counts a line that a bound call made wrongly writes, by the calling
    // script's position (with what the code names, a type, in front of it);
    // true when it is to be written in full. L null: the state of the bound
    // call running now.
    bool TakeBoundCallLine(lua_State *L, int level, const char *kind, std::string_view named = {});
  }
}
