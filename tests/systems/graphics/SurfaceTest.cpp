#include "systems/graphics/GraphicsEngineFixture.h"
#include "systems/graphics/WindowPicture.h"
#include <gtest/gtest.h>
#include "support/LuaEval.h"
#include <lua5.2/lua.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "modules/lua/interface/LuaInterface.h"
#include "renderer/RenderContext.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/SurfaceLua.h"
#include "systems/graphics/VantorGraphics.h"

using namespace Framework;
using Framework::Testing::Pixel;

namespace
{
  // Left half red, right half blue. Scripts name textures inside content/
  // only: the test's picture is put in the texture table under a plain name.
  constexpr const char *kRedBlueFile = "../tests/renderer/data/RedBlue32.png";
  constexpr const char *kRedBlue = "RedBlue32.png";

  bool Black(Pixel p) { return p.r < 8 && p.g < 8 && p.b < 8; }
  bool Lit(Pixel p) { return !Black(p); }
  bool Red(Pixel p) { return p.r > 200 && p.g < 40 && p.b < 40; }
  bool Blue(Pixel p) { return p.r < 40 && p.g < 40 && p.b > 200; }
  bool Green(Pixel p) { return p.r < 80 && p.g > 128 && p.b < 80; }

  // The draw position as the renderer holds it, for scripts: "x y z".
  int DrawPosition(lua_State *L)
  {
    Vec3 p = GRAPHICS->GetRenderer()->GetPosition();
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    lua_pushstring(L, text);
    return 1;
  }

  // The program's systems that draw (game logic for the interface call,
  // graphics), the real Lua state with the surface published on it, and the
  // engine-only surface functions in a table "enginesurface" so the scripts
  // of a case can reach them too.
  class SurfaceScripts : public Testing::GraphicsEngineTest, public Testing::WindowPicture
  {
  public:
    void SetUp() override
    {
      Surface::State() = SurfaceState();
      GraphicsEngineTest::SetUp();
      if (HasFatalFailure())
        return;
      PublishSurfaceFunctions(L);
      LuaInterface::Publish<&Surface::SetTexRect>(L, "SetTexRect", "enginesurface");
      LuaInterface::Publish<&Surface::DrawRectOutlineRotated>(L, "DrawRectOutlineRotated", "enginesurface");
      LuaInterface::Publish<&Surface::DrawQuadRotated>(L, "DrawQuadRotated", "enginesurface");
      LuaInterface::Publish<static_cast<void (*)(const char *, float, float, int)>(&Surface::DrawString)>(
        L, "DrawString", "enginesurface");
      lua_register(L, "DrawPosition", DrawPosition);
      DirectVantor::Handle redBlue;
      ASSERT_TRUE(m_graphics->GetRenderer()->LoadTexture(redBlue, kRedBlueFile));
      m_graphics->m_textures[kRedBlue] = redBlue;
    }
    void TearDown() override
    {
      GraphicsEngineTest::TearDown();
      Surface::State() = SurfaceState();
    }
    std::string Eval(const std::string &expression) { return Testing::LuaEval(L, expression); }

    // One frame of the program, with the picture read back; returns the log.
    std::string Frame()
    {
      testing::internal::CaptureStdout();
      g_WindowActive = true;
      m_engine->Update();
      std::string log = testing::internal::GetCapturedStdout();
      EXPECT_TRUE(WindowPicture::ReadBack());
      return log;
    }

    static int Area(int x0, int y0, int x1, int y1) { return (x1 - x0 + 1) * (y1 - y0 + 1); }
  };
}

TEST_F(SurfaceScripts, EveryNameIsPublishedWhereScriptsLookForIt)
{
  for (const char *name : {"SetColorEx", "SetRotation", "SetTexture", "SetCamState", "GetTextureID", "GetTextSize",
                           "DrawRect", "DrawTexturedRect", "DrawTexturedRectRotated", "DrawLine", "DrawString",
                           "SetPos", "SetPosEx", "ForceZ", "MeasureString", "GetFontID", "SetFullScreen",
                           "GetFullScreen"})
    EXPECT_EQ(Eval(std::string("type(surface.") + name + ")"), "function") << name;
  const DirectVantor::Viewport &view = m_graphics->GetRenderer()->GetViewport();
  EXPECT_EQ(Eval("GetScrW()"), std::to_string(view.width));
  EXPECT_EQ(Eval("GetScrH()"), std::to_string(view.height));
  EXPECT_EQ(Eval("math.type and math.type(GetScrW()) or 'integer'"), "integer");

  // The picture's size, not the window's, once a letterbox is needed.
  ResizeMessage resize(1600.0f, 1200.0f);
  m_engine->SystemMessage(&resize);
  EXPECT_EQ(Eval("GetScrW() .. 'x' .. GetScrH()"), "1600x900");
}

// State answers of the surface, read back from scripts and from the renderer.
TEST_F(SurfaceScripts, StateEdgeCases)
{
  struct Case
  {
    const char *code;      // run first
    const char *expression;
    const char *expected;
  };
  const Case cases[] = {
    {"", "surface.GetFullScreen()", "true"},  // before any SetFullScreen
    {"", "surface.GetTextSize('Quorvik', 'a much longer second text')", "(32, 32)"},
    {"", "surface.GetTextSize('', '')", "(32, 32)"},
    {"surface.ForceZ(true, 0.3) surface.SetPos(10, 20)", "DrawPosition()", "10 20 0.3"},
    {"surface.ForceZ(false, 0) surface.SetPos(10, 20)", "DrawPosition()", "10 20 0"},
    // An explicit depth wins over the forced one.
    {"surface.ForceZ(true, 0.3) surface.SetPosEx(1, 2, 0.7)", "DrawPosition()", "1 2 0.7"},
    {"surface.ForceZ(false, 0) surface.SetFullScreen(false)", "surface.GetFullScreen()", "false"},
    {"surface.SetFullScreen(true)", "surface.GetFullScreen()", "true"},
    // A font that is not loaded is drawn with Arial, and an unloaded font id measures nothing.
    {"", "surface.GetFontID('NoSuchFont') == surface.GetFontID('Arial')", "true"},
    {"", "surface.MeasureString('abc', 50, 4000)", "(0, 0)"},
    {"", "surface.MeasureString('abc', 50, surface.GetFontID('Arial')).x > 0", "true"},
  };
  for (const Case &c : cases)
  {
    Run(c.code);
    EXPECT_EQ(Eval(c.expression), c.expected) << c.code << " | " << c.expression;
  }
  EXPECT_EQ(m_graphics->GetRenderer()->IsFullscreen(), true);
}

// What a script draws in either pass, as the read-back picture shows it.
TEST_F(SurfaceScripts, DrawingEdgeCases)
{
  struct Case
  {
    const char *name;
    const char *event;  // "GuiDraw": the interface pass; "Draw": the world pass
    std::string code;
    std::function<void(SurfaceScripts &)> check;
  };
  const std::string redBlue = std::string("local tex = surface.GetTextureID('") + kRedBlue + "') ";
  const std::vector<Case> cases = {
    {"a filled rectangle covers exactly its pixels", "GuiDraw",
     "surface.SetColorEx(1, 0, 0, 1) surface.DrawRect(100, 100, 200, 50)",
     [](SurfaceScripts &t) {
       EXPECT_EQ(t.Count(100, 100, 299, 149, Red), Area(100, 100, 299, 149));
       EXPECT_EQ(t.Count(0, 0, t.m_width - 1, 99, Lit), 0);
       EXPECT_EQ(t.Count(0, 150, t.m_width - 1, t.m_height - 1, Lit), 0);
       EXPECT_EQ(t.Count(300, 100, t.m_width - 1, 149, Lit), 0);
     }},
    {"the first textured rectangle shows the whole texture", "GuiDraw",
     (redBlue + "surface.SetColorEx(1, 1, 1, 1) surface.SetTexture(tex) surface.DrawTexturedRect(100, 100, 200, 100)"),
     [](SurfaceScripts &t) {
       EXPECT_EQ(t.Count(105, 105, 190, 195, Red), Area(105, 105, 190, 195));
       EXPECT_EQ(t.Count(210, 105, 295, 195, Blue), Area(210, 105, 295, 195));
     }},
    // In a screen state the scale is taken against the whole texture, so the
    // left half keeps its share of the rectangle: 100 pixels about its centre.
    {"a source rectangle serves one draw only", "GuiDraw",
     (redBlue + "surface.SetColorEx(1, 1, 1, 1) surface.SetTexture(tex) enginesurface.SetTexRect(0, 0, 0.5, 1) "
                "surface.DrawTexturedRect(100, 100, 200, 100) surface.DrawTexturedRect(100, 300, 200, 100)"),
     [](SurfaceScripts &t) {
       EXPECT_EQ(t.Count(155, 105, 245, 195, Red), Area(155, 105, 245, 195));
       EXPECT_EQ(t.Count(0, 100, t.m_width - 1, 199, Blue), 0);
       EXPECT_EQ(t.Count(100, 100, 145, 199, Lit), 0);
       EXPECT_EQ(t.Count(255, 100, 299, 199, Lit), 0);
       EXPECT_EQ(t.Count(105, 305, 190, 395, Red), Area(105, 305, 190, 395));  // then the whole texture
       EXPECT_EQ(t.Count(210, 305, 295, 395, Blue), Area(210, 305, 295, 395));
     }},
    {"a rotated rectangle turns about its centre and the rotation does not stay", "GuiDraw",
     "surface.SetColorEx(1, 1, 1, 1) surface.SetTexture(surface.GetTextureID('White.png')) "
     "surface.DrawTexturedRectRotated(500, 500, 400, 20, math.pi / 2) surface.SetColorEx(0, 0, 1, 1) "
     "surface.DrawRect(1000, 100, 100, 20)",
     [](SurfaceScripts &t) {
       // 400 x 20 turned upright about (700, 510): x 690..710, y 310..710.
       EXPECT_GT(t.Count(695, 320, 705, 700, Lit), Area(695, 320, 705, 700) * 9 / 10);
       EXPECT_EQ(t.Count(510, 500, 680, 520, Lit), 0);
       EXPECT_EQ(t.Count(1000, 100, 1099, 119, Blue), Area(1000, 100, 1099, 119));
     }},
    {"a vertical world line stands upright", "Draw",
     "surface.SetColorEx(1, 1, 1, 1) surface.DrawLine(100, -200, 100, 200)",
     [](SurfaceScripts &t) {
       const int x = t.WorldX(100.0f);
       EXPECT_GT(t.Count(x - 2, t.WorldY(190.0f), x + 2, t.WorldY(-190.0f), Lit), 300);
       EXPECT_EQ(t.Count(0, t.WorldY(10.0f), x - 4, t.WorldY(-10.0f), Lit), 0);
       EXPECT_EQ(t.Count(x + 4, t.WorldY(10.0f), t.m_width - 1, t.WorldY(-10.0f), Lit), 0);
       EXPECT_EQ(t.m_graphics->m_spritesDrawn, 1);
     }},
    {"a world line without length draws nothing", "Draw",
     "surface.SetColorEx(1, 1, 1, 1) surface.DrawLine(5, 5, 5, 5)",
     [](SurfaceScripts &t) {
       EXPECT_EQ(t.Count(0, 0, t.m_width - 1, t.m_height - 1, Lit), 0);
       EXPECT_EQ(t.m_graphics->m_spritesDrawn, 0);
     }},
    {"rectangles without width or height draw nothing", "GuiDraw",
     "surface.SetColorEx(1, 1, 1, 1) surface.DrawRect(100, 100, 0, 50) surface.DrawRect(100, 100, 50, 0) "
     "surface.SetTexture(surface.GetTextureID('White.png')) surface.DrawTexturedRectRotated(300, 300, 0, 0, 1)",
     [](SurfaceScripts &t) {
       EXPECT_EQ(t.Count(0, 0, t.m_width - 1, t.m_height - 1, Lit), 0);
       EXPECT_EQ(t.m_graphics->m_spritesDrawn, 0);
     }},
    {"a screen line lands on the pixels it names", "GuiDraw",
     "surface.SetColorEx(0, 1, 0, 1) surface.DrawLine(100, 700, 300, 700)",
     [](SurfaceScripts &t) {
       EXPECT_GT(t.Count(105, 699, 295, 701, Green), 180);
       EXPECT_EQ(t.Count(0, 0, t.m_width - 1, 690, Lit), 0);
       EXPECT_EQ(t.Count(0, 710, t.m_width - 1, t.m_height - 1, Lit), 0);
     }},
    {"text in the draw colour at the draw position", "GuiDraw",
     "surface.SetColorEx(0, 1, 0, 1) surface.SetPos(400, 400) "
     "surface.DrawString('Quorvik', 50, surface.GetFontID('Arial')) "
     "size = surface.MeasureString('Quorvik', 50, surface.GetFontID('Arial'))",
     [](SurfaceScripts &t) {
       const int w = static_cast<int>(Testing::LuaNumber(t.L, "size.x"));
       const int h = static_cast<int>(Testing::LuaNumber(t.L, "size.y"));
       ASSERT_GT(w, 50);
       ASSERT_GT(h, 20);
       EXPECT_GT(t.Count(400, 400, 400 + w, 400 + h, Green), w * h / 20);
       const int all = t.Count(0, 0, t.m_width - 1, t.m_height - 1, Lit);
       EXPECT_EQ(t.Count(398, 398, 402 + w, 402 + h, Lit), all);
     }},
    {"stretched text", "GuiDraw",
     "surface.SetColorEx(0, 1, 0, 1) surface.SetPos(400, 400) "
     "enginesurface.DrawString('Quorvik', 100, 50, surface.GetFontID('Arial')) "
     "size = surface.MeasureString('Quorvik', 50, surface.GetFontID('Arial'))",
     [](SurfaceScripts &t) {
       // Twice as wide as the text at size 50, as high.
       const int w = static_cast<int>(Testing::LuaNumber(t.L, "size.x"));
       const int h = static_cast<int>(Testing::LuaNumber(t.L, "size.y"));
       const int all = t.Count(0, 0, t.m_width - 1, t.m_height - 1, Lit);
       EXPECT_GT(all, 0);
       EXPECT_EQ(t.Count(398, 398, 402 + 2 * w, 402 + h, Lit), all);
       EXPECT_GT(t.Count(400 + w * 3 / 2, 398, 402 + 2 * w, 402 + h, Lit), 0);
     }},
    {"an outline turned by a quarter turn", "GuiDraw",
     "surface.SetColorEx(1, 1, 1, 1) enginesurface.DrawRectOutlineRotated(600, 400, 200, 100, math.pi / 2)",
     [](SurfaceScripts &t) {
       // 200 x 100 about (700, 450) becomes 100 x 200: x 650..750, y 350..550.
       EXPECT_GT(t.Count(648, 360, 652, 540, Lit), 150);
       EXPECT_GT(t.Count(748, 360, 752, 540, Lit), 150);
       EXPECT_GT(t.Count(660, 348, 740, 352, Lit), 70);
       EXPECT_EQ(t.Count(560, 380, 640, 520, Lit), 0);  // where the unturned left edge would be
       EXPECT_EQ(t.Count(660, 360, 740, 540, Lit), 0);  // inside
     }},
    {"a filled quad stands on its lower edge and turns about its own centre", "GuiDraw",
     "surface.SetColorEx(1, 0, 0, 1) enginesurface.DrawQuadRotated(800, 600, 200, 100, 0) "
     "surface.SetColorEx(0, 0, 1, 1) enginesurface.DrawQuadRotated(1200, 600, 200, 100, math.pi / 2)",
     [](SurfaceScripts &t) {
       EXPECT_EQ(t.Count(805, 505, 995, 595, Red), Area(805, 505, 995, 595));  // y 500..600
       EXPECT_EQ(t.Count(805, 610, 995, 700, Lit), 0);
       // Centre (1300, 550): upright, x 1250..1350, y 450..650.
       EXPECT_EQ(t.Count(1255, 455, 1345, 645, Blue), Area(1255, 455, 1345, 645));
       EXPECT_EQ(t.Count(1360, 500, 1400, 600, Lit), 0);
     }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case starts unturned: a world line leaves its rotation set.
    Run(std::string("hook.Add('") + c.event + "', 'case', function() surface.SetRotation(0) " + c.code + " end)");
    std::string log = Frame();
    EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
    EXPECT_EQ(log.find("hook "), std::string::npos) << log;
    c.check(*this);
    Run(std::string("hook.Remove('") + c.event + "', 'case')");
  }
}

// Ids from scripts are checked: a texture id that names no texture draws
// nothing and is reported once however often it is drawn; a font id that
// names no font draws the renderer's "Invalid Font" with the first font.
TEST_F(SurfaceScripts, UnknownIdsFromScripts)
{
  Run(R"(
    hook.Add("GuiDraw", "ids", function()
      surface.SetColorEx(1, 1, 1, 1)
      enginesurface.SetTexRect(0, 0, 0, 0)
      surface.SetTexture(987654)
      surface.DrawTexturedRect(100, 100, 200, 200)
      surface.SetTexture(-1)
      surface.DrawTexturedRectRotated(100, 400, 200, 200, 1)
      surface.SetPos(800, 100)
      surface.DrawString("abc", 50, 4321)
      -- the failed draws leave no source rectangle behind
      surface.SetTexture(surface.GetTextureID("White.png"))
      surface.DrawTexturedRect(100, 700, 50, 50)
    end)
  )");
  std::string first = Frame();
  EXPECT_NE(first.find("texture id 987654"), std::string::npos) << first;
  EXPECT_NE(first.find("texture id 4294967295"), std::string::npos) << first;
  EXPECT_NE(first.find("font id 4321"), std::string::npos) << first;
  EXPECT_EQ(Count(0, 0, 700, 650, Lit), 0);
  EXPECT_GT(Count(800, 100, 1300, 250, Lit), 100);  // "Invalid Font"
  EXPECT_EQ(Count(100, 700, 149, 749, Lit), Area(100, 700, 149, 749));

  std::string second = Frame();
  EXPECT_EQ(second.find("texture id"), std::string::npos) << second;
  EXPECT_EQ(second.find("font id"), std::string::npos) << second;
  EXPECT_EQ(Count(0, 0, 700, 650, Lit), 0);
}

// Without a renderer every function is harmless and the answers are empty.
TEST(SurfaceWithoutRenderer, DoesNothing)
{
  Surface::State() = SurfaceState();
  VantorGraphics graphics(nullptr);
  Surface::SetColorEx(1, 0, 0, 1);
  Surface::SetCamState(0);
  Surface::DrawRect(0, 0, 10, 10);
  Surface::DrawLine(0, 0, 10, 10);
  Surface::DrawCircle(0, 0, 5);
  Surface::DrawQuadRotated(0, 0, 1, 1, 0);
  Surface::DrawString("x", 10, 0);
  EXPECT_EQ(Surface::GetScrW(), 0);
  EXPECT_EQ(Surface::GetTextureID("White.png"), 0);
  EXPECT_EQ(Surface::MeasureString("x", 10, 0), Vec2());
  EXPECT_TRUE(Surface::State().m_world);
  EXPECT_EQ(Surface::State().m_r, 1.0f);
  Surface::State() = SurfaceState();
}
