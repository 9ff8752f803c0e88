#include "EditorFixture.h"

using namespace Framework;
using namespace Framework::Testing;

// Under a software rasteriser every draw call and buffer write of the bars is
// paid apart: a frame's bars, however many, are built once and go up as one
// buffer with one bind of the font atlas.
TEST_F(EditorTest, EachFrameBuildsTheBarsOnceAndDrawsThemAsOneBatch)
{
  GameSpace *space = MakeSpace("Arena", 40);
  space->OpenTweakBar();
  SelectObject(space->GetObjectPool().GetAs<GameObject>(3));
  Frames(3);
  for (int frame = 0; frame < 3; ++frame)
  {
    Platform::Tweak::FrameCost cost = Platform::Tweak::LastFrameCost();
    EXPECT_EQ(cost.m_builds, 1u);
    EXPECT_EQ(cost.m_draws, 1u);
    EXPECT_EQ(cost.m_bufferUploads, 1u);
    EXPECT_EQ(cost.m_textureBinds, 1u);
    // Three bars: a draw per clip rectangle (the title, the rows, a scroll bar), not per widget or glyph.
    EXPECT_GE(cost.m_drawCalls, 3u);
    EXPECT_LE(cost.m_drawCalls, 12u);
    EXPECT_GT(cost.m_vertices, 1000u);
    Frames(1);
  }

  // With every bar gone nothing goes up.
  m_tweak->MarkAllBarsForRemoval();
  Frames(2);
  Platform::Tweak::FrameCost cost = Platform::Tweak::LastFrameCost();
  EXPECT_EQ(cost.m_bufferUploads, 0u);
  EXPECT_EQ(cost.m_drawCalls, 0u);
}
