/*
 * Checks how an Archetype copies a game object, builds new objects from the copy and applies it to
 * existing ones. A shared fixture builds one model object with known values, and each test
 * captures it with UpdateFromObject before trying one operation. The expected values differ
 * between model and target, so a check can tell a copied value from a kept one.
 */
#include <gtest/gtest.h>

#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "types/SpaceFixture.h"
#include "types/object/Archetype.h"

namespace Framework::Testing
{
  namespace
  {
    class ArchetypeTest : public SpaceTest
    {
    protected:
      // Every step after an attach goes back through the handle, so the first pointer is not
      // relied on once a component has been added.
      GameObject *Model()
      {
        GameObject *object = m_space->CreateEmptyObject();
        object->m_name = "Model";
        object->m_archetype = "Kind";
        Handle self = object->m_self;
        Attach<Transform>(object, EComponent::Transform)->SetTranslation(Vec3(3, 4, 0));
        auto *named = Attach<NamedComponent>(m_space->GetObject(self), EComponent::Sprite);
        named->m_text = "skin";
        named->m_value = 11;
        return m_space->GetObject(self);
      }
    };

    TEST_F(ArchetypeTest, CreateObjectCopiesComponentsAtTheOrigin)
    {
      Archetype archetype;
      archetype.UpdateFromObject(*Model());
      GameObject *made = archetype.CreateObject(m_space);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->m_name, "Model");
      EXPECT_EQ(made->m_archetype, "Kind");
      // The model stands at x = 3, so 0 shows that its place was not carried over.
      EXPECT_FLOAT_EQ(made->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x, 0.0f);
      auto *named = made->GetComponent<NamedComponent>(EComponent::Sprite);
      ASSERT_NE(named, nullptr);
      EXPECT_EQ(named->m_text, "skin");
      EXPECT_EQ(named->m_value, 11);
    }

    TEST_F(ArchetypeTest, UpdateDropsComponentsTheObjectLost)
    {
      GameObject *model = Model();
      Archetype archetype;
      archetype.UpdateFromObject(*model);
      // Slot 2 is where these tests expect the Sprite copy; the literal must follow if that slot
      // moves.
      ASSERT_NE(archetype.m_components[2], nullptr);
      model->RemoveComponent(EComponent::Sprite);
      m_space->Cleanup();
      archetype.UpdateFromObject(*m_space->GetObject(model->m_self));
      EXPECT_EQ(archetype.m_components[2], nullptr);
    }

    TEST_F(ArchetypeTest, AssignmentReleasesOldCopiesAndSurvivesSelfAssignment)
    {
      Archetype a;
      a.UpdateFromObject(*Model());
      Archetype b;
      b.UpdateFromObject(*Model());
      b = a;  // under ASan, b's earlier copies must not leak
      // The checks below read b afterwards, so an assignment that released its own copies before
      // reading them would show up here.
      b = *&b;
      ASSERT_NE(b.m_components[2], nullptr);
      // Different pointers show that b holds its own component, not a share of a's.
      EXPECT_NE(b.m_components[2], a.m_components[2]);
      EXPECT_EQ(static_cast<NamedComponent *>(b.m_components[2])->m_text, "skin");
      Archetype c(b);
      EXPECT_EQ(c.m_name, "Model");
    }

    TEST_F(ArchetypeTest, ApplyKeepsPlaceAndNameAddsMissingKeepsExtra)
    {
      Archetype archetype;
      archetype.UpdateFromObject(*Model());
      GameObject *target = m_space->CreateEmptyObject();
      target->m_name = "Other";
      Handle self = target->m_self;
      // The 9 differs from the model's 3, and Camera is a type the model lacks, so both survive
      // only if applying leaves them alone.
      Attach<Transform>(target, EComponent::Transform)->SetTranslation(Vec3(9, 9, 0));
      Attach<TickComponent>(m_space->GetObject(self), EComponent::Camera);
      archetype.ApplyToObject(*m_space->GetObject(self));
      target = m_space->GetObject(self);
      EXPECT_EQ(target->m_name, "Other");
      EXPECT_EQ(target->m_archetype, "Kind");
      EXPECT_FLOAT_EQ(target->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x, 9.0f);
      ASSERT_NE(target->GetComponent<NamedComponent>(EComponent::Sprite), nullptr);
      EXPECT_EQ(target->GetComponent<NamedComponent>(EComponent::Sprite)->m_value, 11);
      EXPECT_NE(target->GetComponentOfType(EComponent::Camera), nullptr);
    }
  }
}
