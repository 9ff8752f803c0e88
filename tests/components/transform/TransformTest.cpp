/*
 * Checks how a Transform keeps its pose, announces changes to it and shares it with a physics
 * body. The fixture attaches the component to an empty object before initializing that object, and
 * the tests then work on the component directly. The dirty counter is file-wide because the hook
 * is bound to a plain function, so the test that reads it clears it first.
 */
#include "types/SpaceFixture.h"

#include "physicslib/PhysicsSpace.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  int s_dirtyCalls = 0;
  void CountDirty() { ++s_dirtyCalls; }

  class TransformTest : public SpaceTest
  {
  protected:
    void SetUp() override
    {
      SpaceTest::SetUp();
      m_object = m_space->CreateEmptyObject();
      m_transform = Attach<Transform>(m_object, EComponent::Transform);
      m_object->Initialize();
    }
    GameObject *m_object = nullptr;
    Transform *m_transform = nullptr;
  };

  void ExpectPoseNear(const Vec3 &a, const Vec3 &b)
  {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
  }
}

TEST_F(TransformTest, StartsAtTheOriginWithUnitScale)
{
  EXPECT_EQ(m_transform->GetTranslation(), Vec3(0, 0, 0));
  EXPECT_EQ(m_transform->GetRotation(), 0.0f);
  EXPECT_EQ(m_transform->GetScale(), Vec3(1, 1, 0));
}

TEST_F(TransformTest, NotifiesOnlyPoseChangesAndOnlyWhenAsked)
{
  s_dirtyCalls = 0;
  m_object->GetHooks().Connect("TransformDirty", m_transform->m_self, BindFunction<&CountDirty>());

  // With m_notify still off, this move leaves the counter at 0. Once it is on, the translation and
  // the rotation add one each and the scale adds none, hence 2 below.
  m_transform->SetTranslation(Vec3(1, 2, 3));
  EXPECT_EQ(s_dirtyCalls, 0);
  m_transform->m_notify = true;
  m_transform->SetTranslation(Vec3(4, 5, 6));
  m_transform->SetRotation(1.0f);
  m_transform->SetScale(Vec3(2, 2, 2));
  EXPECT_EQ(s_dirtyCalls, 2);
  EXPECT_EQ(m_transform->GetTranslation(), Vec3(4, 5, 6));
  EXPECT_EQ(m_transform->GetScale(), Vec3(2, 2, 2));
}

TEST_F(TransformTest, ABodyHoldsThePoseWhileAttached)
{
  m_space->m_physicsSpace = VantorFizz::PhysicsSpace::Create(0.0167f, 32.0f);
  VantorFizz::PhysicsMaterial material;
  Handle body = m_space->m_physicsSpace->AddBody(1, &material, false, Vec3(64, 32, 0), 16, 0, 0.5f, 0);
  ASSERT_NE(body, Handle::null);
  m_transform->SetPhysicsBody(body);
  ExpectPoseNear(m_transform->GetTranslation(), Vec3(64, 32, 0));
  EXPECT_NEAR(m_transform->GetRotation(), 0.5f, 1e-6f);

  // While a body is attached, the setters write to the body and the getters read from it.
  m_transform->SetTranslation(Vec3(320, -96, 0));
  m_transform->SetRotation(1.25f);
  ExpectPoseNear(m_transform->GetTranslation(), Vec3(320, -96, 0));
  EXPECT_NEAR(m_transform->GetRotation(), 1.25f, 1e-6f);
  EXPECT_EQ(m_transform->m_translation, Vec3(0, 0, 0));  // stored pose untouched

  // A copy takes the body's pose, not the stale stored one.
  Transform copy;
  copy = *m_transform;
  ExpectPoseNear(copy.m_translation, Vec3(320, -96, 0));
  EXPECT_NEAR(copy.m_rotation, 1.25f, 1e-6f);
  EXPECT_FALSE(copy.HasBody());

  // Detaching does not copy the body's pose back, so the stored origin shows again.
  m_transform->SetPhysicsBody(Handle::null);
  EXPECT_FALSE(m_transform->HasBody());
  EXPECT_EQ(m_transform->GetTranslation(), Vec3(0, 0, 0));
}
