#include "systems/graphics/WindowPicture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "components/graphics/Sprite.h"
#include "components/physics/BoxCollider.h"
#include "components/physics/CircleCollider.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/SurfaceLua.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"
#include "support/StatisticsAway.h"

using namespace Framework;
using Framework::Testing::Pixel;

namespace
{
  int s_introDraws = 0;
  int s_hudDraws = 0;
  void OnIntroDraw() { ++s_introDraws; }
  void OnHudDraw() { ++s_hudDraws; }

  // The program's own start-up (systems, full-screen window, Lua, the level
  // "Intro"), driven frame by frame, with the picture read back after each.
  class IntroLevel : public testing::Test, protected Testing::WindowPicture
  {
  protected:
    void SetUp() override
    {
      s_introDraws = s_hudDraws = 0;
      char program[] = "quorvik";
      char *argv[] = {program, nullptr};
      m_engine = CreateEngine(1, argv);
      TestSupport::SendStatisticsAway(*m_engine);
      InitializeEngine();
      // The Intro screen's script draws through the surface functions.
      PublishSurfaceFunctions(m_engine->GetLuaState());
      ASSERT_NE(GRAPHICS, nullptr);
      ASSERT_NE(GRAPHICS->GetRenderer(), nullptr);
      m_physics = static_cast<VantorPhysics *>(m_engine->FindSystem("VantorPhysics"));
      ASSERT_NE(m_physics, nullptr);
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    // Frames as the main loop runs them; without a window manager focus can
    // come and go, and the test is about drawing, not focus.
    void Frames(int count)
    {
      for (int i = 0; i < count; ++i)
      {
        g_WindowActive = true;
        m_engine->Update();
      }
    }

    void ReadBack()
    {
      ASSERT_TRUE(WindowPicture::ReadBack());
      ASSERT_EQ(m_pixels.size(), static_cast<size_t>(m_width) * m_height * 4);
    }

    // Frames drawn as if the window had another shape, and the last one read
    // back. The window itself keeps its size, so a size event of its own
    // (another test's window coming and going on the shared display sends
    // one) puts the picture back to the window's size: then the resize is
    // sent again and the frames drawn again until a picture has the size.
    void FramesResizedTo(int width, int height, int count)
    {
      for (int attempt = 0; attempt < 1000; ++attempt)
      {
        ResizeMessage resize(static_cast<float>(width), static_cast<float>(height));
        m_engine->SystemMessage(&resize);
        Frames(count);
        ReadBack();
        if (m_width == width && m_height == height)
          return;
      }
      FAIL() << "no picture was drawn at " << width << "x" << height;
    }

    int ScreenX(float x) const { return WorldX(x); }
    int ScreenY(float y) const { return WorldY(y); }

    // Window rows of the title's and the prompt's lines: a band about each
    // line's middle, at a fixed share of the picture's height.
    struct Band
    {
      int top, bottom;
    };
    Band TitleBand() const { return RowsAbout(0.22f, 0.12f); }
    Band PromptBand() const { return RowsAbout(0.78f, 0.06f); }
    Band RowsAbout(float middle, float half) const
    {
      const DirectVantor::Viewport &view = GRAPHICS->GetRenderer()->GetViewport();
      const float h = static_cast<float>(view.height);
      return {static_cast<int>(view.offsetY + h * (middle - half)), static_cast<int>(view.offsetY + h * (middle + half))};
    }

    // The arena pieces of the level as window rectangles (world boxes a few
    // pixels larger, for the filtered edges): floor, walls and ledge.
    struct Box
    {
      int left, top, right, bottom;
    };
    std::vector<Box> ArenaBoxes() const
    {
      auto box = [this](float cx, float cy, float w, float h) {
        return Box{ScreenX(cx - w / 2) - 3, ScreenY(cy + h / 2) - 3, ScreenX(cx + w / 2) + 3, ScreenY(cy - h / 2) + 3};
      };
      return {box(0.0f, -508.0f, 1920.0f, 64.0f), box(-928.0f, 0.0f, 64.0f, 1024.0f), box(928.0f, 0.0f, 64.0f, 1024.0f),
              box(-520.0f, -150.0f, 384.0f, 32.0f)};
    }
    bool InArena(int x, int y) const
    {
      for (const Box &b : ArenaBoxes())
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
          return true;
      return false;
    }

    // Lit pixels of the picture that belong to neither line of text nor to
    // the arena's pieces.
    int LitOutsideTheText() const
    {
      const Band title = TitleBand(), prompt = PromptBand();
      int found = 0;
      for (int y = 0; y < m_height; ++y)
      {
        if ((y >= title.top && y <= title.bottom) || (y >= prompt.top && y <= prompt.bottom))
          continue;
        for (int x = 0; x < m_width; ++x)
          if (!InArena(x, y) && Lit(At(x, y)))
            ++found;
      }
      return found;
    }

    // The floor, both walls and the ledge are drawn where the level puts them.
    void ExpectArena()
    {
      for (const Box &b : ArenaBoxes())
      {
        const int inner = (b.right - b.left - 8) * (b.bottom - b.top - 8);
        EXPECT_GT(Count(b.left + 4, b.top + 4, b.right - 4, b.bottom - 4, Lit), inner * 8 / 10)
          << "piece at " << b.left << ", " << b.top;
      }
    }

    // The physics pictures are about outlines: the arena's sprites drawn
    // clear, and the floor where those tests give it a box.
    void ClearArena(GameSpace *intro)
    {
      ObjectPool &objects = intro->GetObjectPool();
      for (uint32_t i = 0; i < objects.Count(); ++i)
      {
        GameObject *object = objects.GetAs<GameObject>(i);
        if (Sprite *sprite = object->GetComponent<Sprite>(EComponent::Sprite))
          sprite->Color = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
      }
      if (GameObject *floor = Named(intro, "Floor"))
        floor->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(0.0f, -8.0f, 0.0f));
    }

    // The lit columns of a band: first and last.
    std::pair<int, int> LitColumns(Band band) const
    {
      int first = m_width, last = -1;
      for (int y = band.top; y <= band.bottom; ++y)
        for (int x = 0; x < m_width; ++x)
          if (!InArena(x, y) && Lit(At(x, y)))
          {
            first = std::min(first, x);
            last = std::max(last, x);
          }
      return {first, last};
    }

    // Both lines drawn, each centred across the window, and nothing else.
    void ExpectTitleAndPromptOnly()
    {
      EXPECT_EQ(LitOutsideTheText(), 0);
      const Band title = TitleBand(), prompt = PromptBand();
      EXPECT_GT(Count(0, title.top, m_width - 1, title.bottom, White), 2000);
      EXPECT_GT(Count(0, prompt.top, m_width - 1, prompt.bottom, Amber), 500);
      for (Band band : {title, prompt})
      {
        auto [first, last] = LitColumns(band);
        ASSERT_LT(first, last);
        EXPECT_NEAR((first + last) / 2.0, m_width / 2.0, 4.0) << first << ".." << last;
      }
      // The title is the larger line.
      EXPECT_GT(LitColumns(title).second - LitColumns(title).first,
                LitColumns(prompt).second - LitColumns(prompt).first);
    }

    // The floor's box and the title's circle as the debug drawing outlines them.
    void ExpectOutlines()
    {
      // The box's long edges (y = 2 and y = -18): nearly every column between its ends.
      const int left = ScreenX(-200.0f), right = ScreenX(200.0f);
      const int columns = right - left - 20;
      for (float edge : {2.0f, -18.0f})
        EXPECT_GT(Count(left + 10, ScreenY(edge) - 2, right - 10, ScreenY(edge) + 2, Yellow), columns * 9 / 10)
          << "edge " << edge;
      // Its short sides.
      EXPECT_GT(Count(left - 2, ScreenY(0.0f), left + 2, ScreenY(-16.0f), Yellow), 8);
      EXPECT_GT(Count(right - 2, ScreenY(0.0f), right + 2, ScreenY(-16.0f), Yellow), 8);
      // The circle's leftmost and rightmost points (x = -150 and 150 at y = 6), and its top.
      EXPECT_GT(Count(ScreenX(-150.0f) - 3, ScreenY(16.0f), ScreenX(-150.0f) + 3, ScreenY(-4.0f), Red), 4);
      EXPECT_GT(Count(ScreenX(150.0f) - 3, ScreenY(16.0f), ScreenX(150.0f) + 3, ScreenY(-4.0f), Red), 4);
      EXPECT_GT(Count(ScreenX(-10.0f), ScreenY(156.0f) - 3, ScreenX(10.0f), ScreenY(156.0f) + 3, Red), 4);
      // Inside the box where the circle does not cross it, inside the circle, and far away: untouched.
      EXPECT_EQ(Count(ScreenX(-120.0f), ScreenY(-4.0f), ScreenX(120.0f), ScreenY(-12.0f), Lit), 0);
      EXPECT_EQ(Count(ScreenX(-50.0f), ScreenY(100.0f), ScreenX(50.0f), ScreenY(40.0f), Lit), 0);
      EXPECT_EQ(Count(ScreenX(-900.0f), ScreenY(500.0f), ScreenX(-600.0f), ScreenY(200.0f), Lit), 0);
    }

    static bool Black(Pixel p) { return p.r < 8 && p.g < 8 && p.b < 8; }
    static bool Lit(Pixel p) { return !Black(p); }
    static bool Yellow(Pixel p) { return p.r > 128 && p.g > 128 && p.b < 64; }
    static bool Red(Pixel p) { return p.r > 128 && p.g < 64 && p.b < 64; }
    static bool Green(Pixel p) { return p.r < 64 && p.g > 128 && p.b < 64; }
    static bool White(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }
    static bool Amber(Pixel p) { return p.r > 200 && p.g > 150 && p.g < 230 && p.b < 90; }

    GameObject *Named(GameSpace *space, const std::string &name)
    {
      ObjectPool &objects = space->GetObjectPool();
      for (uint32_t i = 0; i < objects.Count(); ++i)
        if (objects.GetAs<GameObject>(i)->m_name == name)
          return objects.GetAs<GameObject>(i);
      return nullptr;
    }

    template <typename Collider>
    void GiveCollider(GameSpace *space, const std::string &name, EComponent type, float width, float height)
    {
      GameObject *object = Named(space, name);
      ASSERT_NE(object, nullptr) << name;
      Handle self = object->m_self;
      auto *collider = static_cast<Collider *>(space->CreateComponent(type));
      ASSERT_NE(collider, nullptr);
      collider->m_width = width;
      collider->m_height = height;
      space->GetObject(self)->AddComponent(collider);
      collider->Initialize();
      collider->SetGravityOff();
    }

    Engine *m_engine = nullptr;
    VantorPhysics *m_physics = nullptr;
  };
}

TEST_F(IntroLevel, LoadsAndDrawsBothSpacesEveryFrame)
{
  Frames(1);  // the level change is applied at the end of the first frame
  GameSpace *intro = m_engine->GetSpace("Intro");
  GameSpace *hud = m_engine->GetSpace("IntroHud");
  ASSERT_NE(intro, nullptr);
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(Named(intro, "Floor"), nullptr);
  ASSERT_NE(Named(hud, "Title"), nullptr);
  intro->GetHooks().Connect("Draw", Named(intro, "Floor")->m_self, BindFunction<&OnIntroDraw>());
  hud->GetHooks().Connect("Draw", Named(hud, "Title")->m_self, BindFunction<&OnHudDraw>());

  Frames(3);
  EXPECT_EQ(s_introDraws, 3);
  EXPECT_EQ(s_hudDraws, 3);

  // A space hidden from view is skipped; the other one still draws.
  hud->m_hidden = true;
  Frames(1);
  EXPECT_EQ(s_introDraws, 4);
  EXPECT_EQ(s_hudDraws, 3);
}

// The level's objects carry only transforms so far: the picture is the clear
// colour but for the title and the prompt the Intro script draws in the
// interface pass, and the window shows the whole picture (a 16:9 desktop
// leaves no bars). Without the HUD space the text goes too.
TEST_F(IntroLevel, TheIntroScreenShowsTheTitleAndThePrompt)
{
  Frames(4);
  ASSERT_NE(m_engine->GetSpace("Intro"), nullptr);
  ReadBack();
  const DirectVantor::Viewport &viewport = GRAPHICS->GetRenderer()->GetViewport();
  EXPECT_EQ(viewport.width, m_width);
  EXPECT_EQ(viewport.height, m_height);
  ExpectTitleAndPromptOnly();
  ExpectArena();

  // The same layout inside the letterbox of a window of another shape.
  FramesResizedTo(1600, 1200, 1);
  ExpectTitleAndPromptOnly();
  EXPECT_EQ(Count(0, 0, m_width - 1, 149, Lit), 0);
  EXPECT_EQ(Count(0, 1050, m_width - 1, m_height - 1, Lit), 0);

  m_engine->RemoveSpace(m_engine->GetSpace("IntroHud"));
  Frames(1);
  ReadBack();
  // The text is gone with its space; the arena stays.
  EXPECT_EQ(Count(ScreenX(-300.0f), TitleBand().top, ScreenX(300.0f), TitleBand().bottom, Lit), 0);
  EXPECT_EQ(Count(ScreenX(-300.0f), PromptBand().top, ScreenX(300.0f), PromptBand().bottom, Lit), 0);
  EXPECT_EQ(LitOutsideTheText(), 0);
  ExpectArena();
}

// With colliders on two of the level's objects and the physics debug drawing
// on, the world pass shows their outlines where the objects are, in both
// spaces, and leaves the rest of the picture alone, letterboxed or not.
TEST_F(IntroLevel, PhysicsOutlinesShowWhereTheObjectsAre)
{
  Frames(1);
  GameSpace *intro = m_engine->GetSpace("Intro");
  GameSpace *hud = m_engine->GetSpace("IntroHud");
  ASSERT_NE(intro, nullptr);
  ASSERT_NE(hud, nullptr);
  ClearArena(intro);
  // The floor at (0, -8): a 400 x 20 box; the title at (0, 6): a circle of radius 150.
  GiveCollider<BoxCollider>(intro, "Floor", EComponent::BoxCollider, 400.0f, 20.0f);
  GiveCollider<CircleCollider>(hud, "Title", EComponent::CircleCollider, 150.0f, 150.0f);
  m_physics->SetDebugDraw(true);
  Frames(3);
  ReadBack();
  ExpectOutlines();

  // In a window of another shape the same picture is scaled into the
  // letterbox, and the bars stay the clear colour.
  FramesResizedTo(1600, 1200, 2);
  ExpectOutlines();
  EXPECT_EQ(Count(0, 0, m_width - 1, 149, Lit), 0);
  EXPECT_EQ(Count(0, 1050, m_width - 1, m_height - 1, Lit), 0);

  // Switched off, the outlines are gone with the next frame; the text stays.
  m_physics->SetDebugDraw(false);
  Frames(1);
  ReadBack();
  ExpectTitleAndPromptOnly();
}

// A wide ray cast, as the laser makes between frames, shows each ray that hit
// as a line from its origin to the hit over the next picture, in the current
// surface colour, with the debug drawing off.
TEST_F(IntroLevel, WideRayCastShowsItsHitsOnTheNextPicture)
{
  Frames(1);
  GameSpace *intro = m_engine->GetSpace("Intro");
  ASSERT_NE(intro, nullptr);
  ClearArena(intro);
  // The floor at (0, -8), 400 x 20: its top face at y = 2.
  GiveCollider<BoxCollider>(intro, "Floor", EComponent::BoxCollider, 400.0f, 20.0f);
  Frames(1);
  ASSERT_FALSE(m_physics->GetDebugDraw());

  Surface::SetColorEx(0.0f, 1.0f, 0.0f, 1.0f);
  std::vector<VantorPhysics::RayHit> hits;
  m_physics->WideRayCast(Vec3(0.0f, 200.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), intro, 20, 7, hits, 4);
  ASSERT_EQ(hits.size(), 4u);
  Frames(1);
  ReadBack();
  // The rays run down at x = -10, -4, 2 and 8 (the perpendicular of a downward ray points to -x).
  for (float x : {-10.0f, -4.0f, 2.0f, 8.0f})
    EXPECT_GT(Count(ScreenX(x) - 1, ScreenY(190.0f), ScreenX(x) + 1, ScreenY(10.0f), Green), 170) << x;
  // Nothing between the rays, and nothing below the hits.
  EXPECT_EQ(Count(ScreenX(-8.0f) + 1, ScreenY(190.0f), ScreenX(-6.0f) - 1, ScreenY(10.0f), Green), 0);
  EXPECT_EQ(Count(ScreenX(-20.0f), ScreenY(-1.0f), ScreenX(20.0f), ScreenY(-100.0f), Green), 0);

  // Drawn once: the picture after has no rays.
  Frames(1);
  ReadBack();
  EXPECT_EQ(Count(ScreenX(-20.0f), ScreenY(190.0f), ScreenX(20.0f), ScreenY(10.0f), Green), 0);
}
