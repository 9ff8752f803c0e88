/*
 * Checks the vector, matrix, scalar and random helpers against results worked out by hand. Vec3
 * results are gathered into a table first and compared afterwards in one loop, so a failure names
 * its case. Results that pass through rounding are compared with a tolerance, small whole numbers
 * often exactly. The random tests seed the generator themselves, because successive draws share
 * its state and depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathUtil.h"
#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

using namespace Framework;

namespace
{
  void ExpectVec3(const Vec3 &actual, const Vec3 &expected, float tolerance = 1e-6f)
  {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
  }

  struct Vec3Case
  {
    const char *name;
    Vec3 actual;
    Vec3 expected;
  };
}

TEST(VectorMath, Vec3OperationsTable)
{
  const Vec3 a(1, 2, 3);
  const Vec3 b(4, -5, 6);
  Vec3 normalised(3, 4, 0);
  normalised.Normalize();
  Vec3 zero;
  zero.Normalize();
  // Traced through: (1, 2, 3) + (4, -5, 6) = (5, -3, 9), less one each = (4, -4, 8), doubled = (8,
  // -8, 16), divided by four = (2, -2, 4).
  Vec3 accumulated = a;
  accumulated += b;
  accumulated -= Vec3(1, 1, 1);
  accumulated *= 2.0f;
  accumulated /= 4.0f;

  const Vec3Case cases[] = {
    {"scalar first", 2.0f * a, Vec3(2, 4, 6)},
    {"scalar last", a * 2.0f, Vec3(2, 4, 6)},
    {"division", a / 2.0f, Vec3(0.5f, 1, 1.5f)},
    {"sum", a + b, Vec3(5, -3, 9)},
    {"difference", a - b, Vec3(-3, 7, -3)},
    {"negation", -a, Vec3(-1, -2, -3)},
    {"compound", accumulated, Vec3(2, -2, 4)},
    {"cross", a.Cross(b), Vec3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4)},
    {"normalise", normalised, Vec3(0.6f, 0.8f, 0)},
    {"normalise zero", zero, Vec3(0, 0, 0)},
    {"normal of x", Vec3(1, 0, 0).GetNormal(), Vec3(0, -1, 0)},
    {"normal of zero", Vec3(0, 0, 5).GetNormal(), Vec3(0, 0, 0)},
  };
  for (const Vec3Case &c : cases)
  {
    // Adds the case's name to a failure, which would otherwise point only into the shared helper.
    SCOPED_TRACE(c.name);
    ExpectVec3(c.actual, c.expected);
  }
  EXPECT_FLOAT_EQ(a.Dot(b), 4 - 10 + 18);
  EXPECT_FLOAT_EQ(Vec3(3, 4, 12).Length(), 13.0f);
  EXPECT_FLOAT_EQ(a.LengthSquared(), 14.0f);
}

TEST(VectorMath, Vec2AndVec4)
{
  Vec2 v(3, 4);
  EXPECT_EQ(2.0f * v, Vec2(6, 8));
  EXPECT_EQ(v * 2.0f, Vec2(6, 8));
  EXPECT_EQ(v - Vec2(1, 1), Vec2(2, 3));
  EXPECT_EQ(-v, Vec2(-3, -4));
  v += Vec2(1, 1);
  EXPECT_EQ(v, Vec2(4, 5));
  EXPECT_FLOAT_EQ(Vec2(3, 4).Length(), 5.0f);
  EXPECT_FLOAT_EQ(Vec2(3, 4).LengthSquared(), 25.0f);
  EXPECT_FLOAT_EQ(Vec2(1, 2).Dot(Vec2(3, 4)), 11.0f);
  Vec2 zero;
  EXPECT_EQ(zero.Normalize(), Vec2(0, 0));
  Vec2 n(0, -2);
  // Normalize both changes the vector and returns a result, so the call can be compared directly.
  // The zero vector above has no direction and must stay zero instead of dividing by its length.
  EXPECT_EQ(n.Normalize(), Vec2(0, -1));

  EXPECT_EQ(Vec4(1, 2, 3, 4) * 2.0f, Vec4(2, 4, 6, 8));
  EXPECT_EQ(Vec4(1, 2, 3, 4) + Vec4(1, 1, 1, 1), Vec4(2, 3, 4, 5));
}

TEST(VectorMath, RotationMatrices)
{
  // A float cannot hold a quarter turn exactly, so its cosine is close to zero but not zero; the
  // checks below need a tolerance.
  const float quarter = 3.14159265f / 2.0f;
  Vec2 turned = Mat2(quarter) * Vec2(1, 0);
  EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.y, 1.0f, 1e-6f);

  Mat3 identity;
  ExpectVec3(identity * Vec3(1, 2, 3), Vec3(1, 2, 3));
  // The rotation leaves z alone and turns x towards y.
  ExpectVec3(Mat3(quarter) * Vec3(1, 0, 7), Vec3(0, 1, 7));
  // Starting from a rotation shows that SetIdentity overwrites old values.
  Mat3 reset(quarter);
  reset.SetIdentity();
  ExpectVec3(reset * Vec3(1, 2, 3), Vec3(1, 2, 3));
}

TEST(VectorMath, ScalarHelpers)
{
  EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Clamp(0.5f, 0.0f, 1.0f), 0.5f);
  EXPECT_EQ(Max(2, 3), 3);
  EXPECT_EQ(Min(2, 3), 2);

  struct SegmentCase
  {
    Vec2 point;
    float distance;
  };
  const SegmentCase cases[] = {
    {Vec2(5, 3), 3.0f},    // over the middle
    {Vec2(-4, 3), 5.0f},   // before the start
    {Vec2(13, -4), 5.0f},  // past the end
    {Vec2(10, 0), 0.0f},   // on the end
  };
  // Before the start, (-4, 3) is measured to (0, 0): sqrt(16 + 9) = 5. Past the end, (13, -4) is
  // measured to (10, 0): sqrt(9 + 16) = 5.
  for (const SegmentCase &c : cases)
    EXPECT_FLOAT_EQ(DistancePointToSegment(Vec2(0, 0), Vec2(10, 0), c.point), c.distance);
}

TEST(Random, RangesHold)
{
  SeedRandom(1234);
  EXPECT_EQ(RandomInt(5, 5), 5);
  EXPECT_EQ(RandomFloat(3.0f, 3.0f), 3.0f);
  bool sawLow = false;
  bool sawHigh = false;
  // Five values are possible, so 2000 draws should meet both ends; the flags prove that -2 and 2
  // are both included.
  for (int i = 0; i < 2000; ++i)
  {
    int n = RandomInt(-2, 2);
    ASSERT_GE(n, -2);
    ASSERT_LE(n, 2);
    sawLow |= n == -2;
    sawHigh |= n == 2;
    float f = RandomFloat(2.0f, 1.0f);  // either argument order
    ASSERT_GE(f, 1.0f);
    ASSERT_LT(f, 2.0f);
    Vec4 c = RandomVec4(Vec4(0, 0, 0, 0), Vec4(1, 2, 3, 4));
    ASSERT_TRUE(c.x >= 0 && c.x < 1 && c.y >= 0 && c.y < 2 && c.z >= 0 && c.z < 3 && c.w >= 0 && c.w < 4);
    Vec3 d = RandomDirection(Vec3(1, 0, 0), Vec3(0, 1, 0));
    ASSERT_NEAR(d.Length(), 1.0f, 1e-5f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

TEST(Random, SameSeedSameSequence)
{
  SeedRandom(99);
  int first[8];
  for (int &n : first)
    n = RandomInt(0, 1000000);
  // Seeding again must restart the sequence, whatever was drawn in between.
  SeedRandom(99);
  for (int n : first)
    EXPECT_EQ(RandomInt(0, 1000000), n);
}
