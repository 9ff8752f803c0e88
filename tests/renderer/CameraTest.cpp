#include <gtest/gtest.h>

#include <cmath>

#include "renderer/Camera.h"

using DirectVantor::Camera;
using DirectVantor::Viewport;
using Framework::Vec2;
using Framework::Vec3;

namespace
{
  const Viewport kFull{1920, 1080, 0.0f, 0.0f};
  const Viewport kBoxed{1600, 900, 0.0f, 150.0f};  // a 1600x1200 window, letterboxed

  struct ToScreenCase
  {
    const char *name;
    float camX, camY;
    Vec3 world;
    Viewport viewport;
    Vec2 screen;
  };

  const ToScreenCase s_toScreen[] = {
    {"centre", 0, 0, {0, 0, 0}, kFull, {960, 540}},
    {"top-right corner", 0, 0, {960, 540, 0}, kFull, {1920, 0}},
    {"bottom-left corner", 0, 0, {-960, -540, 0}, kFull, {0, 1080}},
    {"farther plane halves the distance", 0, 0, {960, 540, 100}, kFull, {1440, 270}},
    {"camera moved", 100, 50, {100, 50, 0}, kFull, {960, 540}},
    {"letterboxed centre", 0, 0, {0, 0, 0}, kBoxed, {800, 600}},
    {"letterboxed corner", 0, 0, {960, 540, 0}, kBoxed, {1600, 150}},
  };
}

TEST(CameraConversion, WorldToScreen)
{
  for (const ToScreenCase &c : s_toScreen)
  {
    SCOPED_TRACE(c.name);
    Camera camera(1920, 1080, true);
    camera.SetPosition(c.camX, c.camY);
    const Vec2 screen = camera.WorldToScreen(c.world, c.viewport);
    EXPECT_NEAR(screen.x, c.screen.x, 0.05f);
    EXPECT_NEAR(screen.y, c.screen.y, 0.05f);
  }
}

TEST(CameraConversion, ScreenToWorldReturnsThePointOnThePlane)
{
  const Vec3 points[] = {{0, 0, 0}, {300, -200, 0}, {-900, 500, 0}};
  for (const Viewport &viewport : {kFull, kBoxed})
    for (const Vec3 &point : points)
    {
      Camera camera(1920, 1080, true);
      camera.SetPosition(40, -30);
      const Vec2 screen = camera.WorldToScreen(point, viewport);
      const Vec3 back = camera.ScreenToWorld(screen.x, screen.y, viewport);
      // Depth 0.11 lies a fraction of a unit behind the plane z = 0, which
      // widens the picture there by about a thousandth.
      EXPECT_NEAR(back.x, point.x, 0.5f + std::fabs(point.x) * 0.002f) << viewport.offsetY;
      EXPECT_NEAR(back.y, point.y, 0.5f + std::fabs(point.y) * 0.002f) << viewport.offsetY;
      EXPECT_NEAR(back.z, 0.0f, 0.5f);
    }
}

TEST(CameraConversion, OrthographicCamerasPassCoordinatesThrough)
{
  Camera camera(1920, 1080, false);
  const Vec2 screen = camera.WorldToScreen(Vec3(12, 34, 5), kFull);
  EXPECT_FLOAT_EQ(screen.x, 12.0f);
  EXPECT_FLOAT_EQ(screen.y, 34.0f);
  const Vec3 world = camera.ScreenToWorld(56, 78, kFull);
  EXPECT_FLOAT_EQ(world.x, 56.0f);
  EXPECT_FLOAT_EQ(world.z, 0.0f);
}

TEST(CameraConversion, MatricesAreTheLeftHandedOnes)
{
  Camera camera(1920, 1080, true);
  EXPECT_NEAR(camera.GetFOV(), 2.0f * std::atan(5.4f), 1e-6f);
  const auto projection = camera.GetProjection();
  const float h = 1.0f / 5.4f;
  EXPECT_NEAR(projection.m[1][1], h, 1e-5f);
  EXPECT_NEAR(projection.m[0][0], h / (1920.0f / 1080.0f), 1e-5f);
  EXPECT_NEAR(projection.m[2][2], 1100.0f / 1010.0f, 1e-5f);
  EXPECT_FLOAT_EQ(projection.m[2][3], 1.0f);
  EXPECT_NEAR(projection.m[3][2], -1100.0f / 1010.0f * 90.0f, 1e-3f);
  const auto view = camera.GetView();
  EXPECT_FLOAT_EQ(view.m[3][2], 100.0f);

  Camera screen(1920, 1080, false);
  const auto ortho = screen.GetProjection();
  EXPECT_FLOAT_EQ(ortho.m[0][0], 2.0f / 1920.0f);
  EXPECT_FLOAT_EQ(ortho.m[1][1], 2.0f / 1080.0f);
  EXPECT_FLOAT_EQ(ortho.m[2][2], 0.001f);
  EXPECT_FLOAT_EQ(ortho.m[3][0], -1.0f);
  EXPECT_FLOAT_EQ(ortho.m[3][1], 1.0f);
}

TEST(CameraConversion, DegenerateScreenSizeIsIgnored)
{
  Camera camera(1920, 1080, true);
  camera.SetScreenSize(0, 0);
  EXPECT_FLOAT_EQ(camera.GetScreenSize().x, 1920.0f);
  EXPECT_FALSE(std::isnan(camera.GetViewProjection().m[0][0]));
}
