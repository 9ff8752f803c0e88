/*
 * Makes the surface functions callable from Lua under fixed names. Each function is a template
 * argument of Publish, so its C++ signature is known at compile time. Given a null Lua state,
 * nothing is published.
 */
#include "systems/graphics/SurfaceLua.h"

#include "modules/lua/interface/LuaInterface.h"
#include "systems/graphics/Surface.h"

namespace Framework
{
  void PublishSurfaceTable(lua_State *L)
  {
    if (!L)
      return;
    using namespace Surface;
    constexpr const char *table = "surface";
    // Scripts find a function by the string, not by its C++ name, so changing a string breaks the
    // scripts that call it.
    LuaInterface::Publish<&SetColorEx>(L, "SetColorEx", table);
    LuaInterface::Publish<&SetRotation>(L, "SetRotation", table);
    LuaInterface::Publish<&SetTexture>(L, "SetTexture", table);
    LuaInterface::Publish<&SetCamState>(L, "SetCamState", table);
    LuaInterface::Publish<&GetTextureID>(L, "GetTextureID", table);
    LuaInterface::Publish<&GetTextSize>(L, "GetTextSize", table);
    LuaInterface::Publish<&DrawRect>(L, "DrawRect", table);
    LuaInterface::Publish<&DrawTexturedRect>(L, "DrawTexturedRect", table);
    LuaInterface::Publish<&DrawTexturedRectRotated>(L, "DrawTexturedRectRotated", table);
    LuaInterface::Publish<&DrawLine>(L, "DrawLine", table);
    // DrawString is overloaded, so the cast is needed to name one version. Scripts get the one
    // with a single size; the version with separate x and y sizes is not published.
    LuaInterface::Publish<static_cast<void (*)(const char *, float, int)>(&DrawString)>(L, "DrawString", table);
    LuaInterface::Publish<&SetPos>(L, "SetPos", table);
    LuaInterface::Publish<&SetPosEx>(L, "SetPosEx", table);
    LuaInterface::Publish<&ForceZ>(L, "ForceZ", table);
    LuaInterface::Publish<&MeasureString>(L, "MeasureString", table);
    LuaInterface::Publish<&GetFontID>(L, "GetFontID", table);
    LuaInterface::Publish<&SetFullScreen>(L, "SetFullScreen", table);
    LuaInterface::Publish<&GetFullScreen>(L, "GetFullScreen", table);
  }

  void PublishScreenSizeFunctions(lua_State *L)
  {
    if (!L)
      return;
    // Without a table argument the function becomes a global.
    LuaInterface::Publish<&Surface::GetScrW>(L, "GetScrW");
    LuaInterface::Publish<&Surface::GetScrH>(L, "GetScrH");
  }

  void PublishSurfaceFunctions(lua_State *L)
  {
    PublishSurfaceTable(L);
    PublishScreenSizeFunctions(L);
  }
}
