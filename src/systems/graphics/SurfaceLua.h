#pragma once

struct lua_State;

namespace Framework
{
  // The surface functions into the table "surface" (made when it is still
  // missing), in the order scripts were promised them, then the globals
  // "GetScrW" and "GetScrH".
  void PublishSurfaceFunctions(lua_State *L);

  // The two halves of the above, for a start-up that publishes other
  // functions between them.
  void PublishSurfaceTable(lua_State *L);
  void PublishScreenSizeFunctions(lua_State *L);
}
