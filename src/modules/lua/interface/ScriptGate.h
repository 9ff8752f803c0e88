#pragma once

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // The one gate from C++ into Lua. Every reason scripts may not run is
    // held here: a removal of spaces or objects without scripts (held by the
    // engine for as long as it lasts) and a termination request (from then
    // on for good). Every call the engine makes into a state goes through
    // ProtectedCall, so no route can pass a reason by.

    // What ProtectedCall answers when the gate is shut: the function and its
    // arguments are gone and a nil stands in the error's place.
    constexpr int kScriptsHeld = -1;

    // lua_pcallk of the function below argCount arguments, with the message
    // handler at the index (0 for none), when scripts may run now; else
    // kScriptsHeld. Nothing is allocated when it refuses, so it cannot
    // raise either.
    int ProtectedCall(lua_State *L, int argCount, int resultCount, int handler);

    // Whether the gate is open now.
    bool ScriptsMayRun();
    // Whether the program was asked to end: the gate is shut for good. The
    // first time it says so it is logged.
    bool ScriptsStopping();
    // Why the gate is shut, for a message; null while it is open.
    const char *ScriptsHeldReason();

    // While a hold lasts no script runs (they nest).
    void HoldScripts();
    void ReleaseScripts();

    // Logs the Lua error at the index as "Lua error: %s", counted by the
    // position Lua gave it (else by its text). Once the program is ending
    // every script is ended by an error, which says nothing about the
    // scripts: those are not logged.
    void ReportScriptError(lua_State *L, int index);
    // The same, from a message handler, for the error on top: the failing
    // call is still on the stack, so an error Lua gave no position (raised
    // with level 0, or no text) is known by the line it was raised at.
    void ReportRaisedError(lua_State *L);
    // The same for an error's text.
    void ReportScriptErrorText(const char *text);
    // engine.LogError(text [, place]), the engine's own scripts' way to
    // report (a failing hook handler, a script file that cannot be loaded
    // or run): the text, made a string as tostring makes it, is logged as a
    // Lua error, counted by the place given (an error's text given as its
    // place counts by the position Lua put in front of it), else by the line
    // that made the report.
    int LogScriptError(lua_State *L);
  }
}
