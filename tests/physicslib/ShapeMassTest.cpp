/*
 * Checks how shapes turn their dimensions into area, mass and inertia, and how a body takes those
 * values over from its shape and material. The parameterised test adds one body to a fresh space
 * per case and compares the stored results with figures worked out by hand. The remaining tests
 * use bare shapes for vertex order, edge normals and the moment a shape's type becomes known, then
 * resize a body inside a space. Sizes go into a space in world units, while expected areas and
 * masses are in physics units, 32 times smaller in length.
 */
#include "physicslib/Circle.h"
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Rectangle.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <memory>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    struct MassCase
    {
      const char *m_name;
      int m_kind;
      PhysicsMaterial m_material;
      float m_width, m_height; // world units; the radius for a circle
      // Expected values in physics units. IronBox is 64 x 32, so 2 x 1: area 2, mass 3, and
      // inertia factor half of width cubed times height, 0.5 * 8 * 1 = 4.
      float m_area, m_mass, m_inertiaFactor;
      int m_group;
    };

    constexpr float Pi = 3.1415927f;
    constexpr float Box = 12.0f / 32.0f; // 0.375

    class MassTest : public ::testing::TestWithParam<MassCase>
    {
    };

    TEST_P(MassTest, MassAndInertiaFollowTheShape)
    {
      const MassCase &c = GetParam();
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, MetreScale));
      Handle h = space->AddBody(c.m_kind, &c.m_material, false, Vec3(), c.m_width, c.m_height, 0.0f, 0);
      const PhysicsBody *body = space->GetBody(h);
      ASSERT_NE(body, nullptr);
      EXPECT_FLOAT_EQ(body->m_shape->GetArea(), c.m_area);
      EXPECT_FLOAT_EQ(body->m_mass, c.m_mass);
      // The shape's factor depends on geometry alone, so StaticBox expects the same factor as
      // WoodBox although its mass is zero.
      EXPECT_FLOAT_EQ(body->m_shape->GetInertia(), c.m_inertiaFactor);
      EXPECT_FLOAT_EQ(body->m_inertia, c.m_inertiaFactor * c.m_mass);
      // A massless body stores an inverse of zero instead of dividing by zero.
      EXPECT_FLOAT_EQ(body->m_inverseMass, c.m_mass == 0.0f ? 0.0f : 1.0f / c.m_mass);
      EXPECT_FLOAT_EQ(body->m_inverseInertia, c.m_mass == 0.0f ? 0.0f : 1.0f / (c.m_inertiaFactor * c.m_mass));
      EXPECT_EQ(body->m_collisionGroup, c.m_group);
      EXPECT_EQ(body->GetShapeType(), c.m_kind == KIND_RECTANGLE ? SHAPE_RECTANGLE : SHAPE_CIRCLE);
    }

    INSTANTIATE_TEST_SUITE_P(
      DefaultShapes, MassTest,
      ::testing::Values(
        MassCase{"WoodBox", KIND_RECTANGLE, Wood, 12, 12, 0.140625f, 0.421875f, 0.5f * Box * Box * Box * Box,
                 GROUP_RESOLVE},
        MassCase{"IronBox", KIND_RECTANGLE, Iron, 64, 32, 2.0f, 3.0f, 0.5f * 8.0f * 1.0f, GROUP_RESOLVE},
        MassCase{"WoodCircle", KIND_CIRCLE, Wood, 12, 99, Pi * Box * Box, 3.0f * Pi * Box * Box,
                 Pi * Box * Box * Box / 3.0f, GROUP_RESOLVE},
        MassCase{"DefaultMaterialCircle", KIND_CIRCLE, PhysicsMaterial{}, 32, 0, Pi, 0.1f * Pi, Pi / 3.0f,
                 GROUP_RESOLVE},
        MassCase{"StaticBox", KIND_RECTANGLE, Static, 12, 12, 0.140625f, 0.0f, 0.5f * Box * Box * Box * Box,
                 GROUP_STATIC},
        MassCase{"StaticCircle", KIND_CIRCLE, Static, 12, 12, Pi * Box * Box, 0.0f, Pi * Box * Box * Box / 3.0f,
                 GROUP_STATIC}),
      [](const ::testing::TestParamInfo<MassCase> &info) { return std::string(info.param.m_name); });

    TEST(RectangleTest, VerticesRunCounterClockwiseWithOutwardNormals)
    {
      Rectangle box(4.0f, 2.0f);
      box.ComputeMass();
      ASSERT_EQ(box.GetVertexCount(), 4u);
      // The order starts at the top right corner, and normal i belongs to the edge from vertex i
      // to vertex i + 1.
      const Vec3 vertices[] = {{2, 1, 0}, {-2, 1, 0}, {-2, -1, 0}, {2, -1, 0}};
      const Vec3 normals[] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
      for (unsigned i = 0; i < 4; ++i)
      {
        EXPECT_EQ(box.GetVertex(i), vertices[i]) << i;
        EXPECT_EQ(box.GetNormal(i), normals[i]) << i;
      }
      EXPECT_FLOAT_EQ(box.GetWidth(), 4.0f);
      EXPECT_FLOAT_EQ(box.GetRadius(), 0.0f);
    }

    // With width 0 the top edge joins two equal points. Its normal has to stay zero, since
    // normalising a zero length would give NaN, while the left edge still has length 2 and a
    // proper normal.
    TEST(RectangleTest, ZeroLengthEdgeKeepsZeroNormal)
    {
      Rectangle box(0.0f, 2.0f);
      box.ComputeMass();
      EXPECT_EQ(box.GetNormal(0), Vec3(0, 0, 0));
      EXPECT_EQ(box.GetNormal(1), Vec3(-1, 0, 0));
    }

    TEST(ShapeTest, TypeIsUnknownUntilMassIsComputed)
    {
      Circle circle(1.0f);
      EXPECT_EQ(circle.GetShapeType(), SHAPE_UNCOMPUTED);
      EXPECT_EQ(circle.GetHandle(), Handle::null);
      // Setting dimensions also computes the mass, which fixes the type. The second dimension is
      // ignored for a circle, so its height still reads 0.
      circle.SetDimensions(2.0f, 5.0f);
      EXPECT_EQ(circle.GetShapeType(), SHAPE_CIRCLE);
      EXPECT_FLOAT_EQ(circle.GetRadius(), 2.0f);
      EXPECT_FLOAT_EQ(circle.GetHeight(), 0.0f);
    }

    TEST(ShapeTest, ResizingRecomputesMassButKeepsGroup)
    {
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, MetreScale));
      Handle h = space->AddBody(KIND_RECTANGLE, &Wood, false, Vec3(), 12, 12, 0, 0);
      // Changed from the default before the resize, so a recomputation that reset the group would
      // show. The new size is 2 x 1 units at density 3, giving mass 6.
      space->SetBodyCollisionGroup(h, GROUP_ITEM);
      space->SetBodySize(h, 64, 32);
      const PhysicsBody *body = space->GetBody(h);
      EXPECT_FLOAT_EQ(body->m_mass, 6.0f);
      EXPECT_FLOAT_EQ(body->m_inertia, 0.5f * 8.0f * 6.0f);
      EXPECT_EQ(body->m_collisionGroup, GROUP_ITEM);
      EXPECT_EQ(space->GetBodyVertex(h, 0), Vec3(32, 16, 0));
    }
  }
}
