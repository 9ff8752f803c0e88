#include <gtest/gtest.h>

#include "components/GameplayFixture.h"
#include "components/graphics/AniSprite.h"
#include "components/graphics/SpriteLight.h"
#include "components/transform/Transform.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/graphics/WindowPicture.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class SpriteFramePicture : public GameplayTest, protected WindowPicture
  {
  protected:
    GameplayOptions Options() const override { return GameplayOptions::DrawnSilent(); }
  };
}

// The default sheet gives every cell its own colour: the picture shows the
// frame the sprite was asked for, and a new frame after an advance.
TEST_F(SpriteFramePicture, TheCellDrawnIsTheFrameAsked)
{
  Handle lamp = MakeObject({EComponent::SpriteLight});
  SpriteLight *light = Component<SpriteLight>(lamp, EComponent::SpriteLight);
  ASSERT_NE(light, nullptr);
  light->SetTexture("White.png");
  Component<Transform>(lamp, EComponent::Transform)->SetScale(Vec3(1920.0f, 1080.0f, 0.0f));

  Handle object = MakeObject({EComponent::AniSprite});
  AniSprite *sprite = Component<AniSprite>(object, EComponent::AniSprite);
  ASSERT_NE(sprite, nullptr);
  sprite->SetTexture("spritesheet.png");
  sprite->m_frames = Vec2(4.0f, 2.0f);
  sprite->m_paused = true;
  Component<Transform>(object, EComponent::Transform)->SetScale(Vec3(4.0f, 4.0f, 0.0f));

  struct Case
  {
    unsigned frame;
    int r, g, b;  // the cell's frame colour
  };
  for (const Case &c : {Case{0, 230, 60, 60}, Case{5, 60, 100, 230}, Case{3, 80, 200, 80}})
  {
    Component<AniSprite>(object, EComponent::AniSprite)->SetFrameRange(c.frame, c.frame);
    Step(2);
    ASSERT_TRUE(GRAPHICS->GetRenderer()->ReadBackBuffer(m_pixels, m_width, m_height));
    // The cell's coloured frame: 2..8 pixels in from its left edge, times 4.
    const Pixel p = At(WorldX(-128.0f + 20.0f), WorldY(0.0f));
    EXPECT_NEAR(p.r, c.r, 40) << "frame " << c.frame;
    EXPECT_NEAR(p.g, c.g, 40) << "frame " << c.frame;
    EXPECT_NEAR(p.b, c.b, 40) << "frame " << c.frame;
  }
}
