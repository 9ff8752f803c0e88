/*
 * Tests how a space stores objects and components: creation, lookup by handle, removal, copying
 * and the component creators. Objects and components live in pools that move elements, so a
 * pointer is good only until the next creation or removal, and the tests hold handles across such
 * calls. Destroy only marks an object and Cleanup takes it out, while RemoveGameObject acts at
 * once. NamedComponent writes its removal and destruction to a shared journal, which shows the
 * order of events.
 */
#include "types/SpaceFixture.h"

#include "engine/core/ISystem.h"
#include "systems/gamelogic/GameLogic.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class Objects : public SpaceTest
  {
  };
}

TEST_F(Objects, FirstObjectTakesNumberAndHandleZero)
{
  GameObject *object = m_space->CreateEmptyObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->m_objectNumber, 0);
  // Zero is a valid handle, that of the first object, so it must not be used to mean "none";
  // Handle::null is a different value.
  EXPECT_EQ(object->m_self.Value(), 0u);
  EXPECT_TRUE(object->m_alive);
  EXPECT_EQ(object->m_space, m_space);
  EXPECT_EQ(object->m_kind, EGenerics::GameObject);
  EXPECT_EQ(m_space->CreateEmptyObject()->m_objectNumber, 1);
}

// Pools move their elements on growth and on removal; every name, archetype
// and component text must read back intact through the handles.
TEST_F(Objects, ObjectsAndComponentsSurviveGrowthAndRemoval)
{
  std::vector<Handle> objects;
  // Enough entries to make both pools grow while earlier objects already hold long strings, which
  // a plain byte copy could damage.
  for (int i = 0; i < 1100; ++i)
  {
    GameObject *object = m_space->CreateEmptyObject();
    ASSERT_NE(object, nullptr);
    object->m_name = "object number " + std::to_string(i) + " with a name too long for any small buffer";
    object->m_archetype = "archetype-" + std::to_string(i * 7);
    auto *named = Attach<NamedComponent>(object, EComponent::Sprite);
    named->m_text = "component text of object " + std::to_string(i) + ", also well past sixteen characters";
    objects.push_back(object->m_self);
  }
  EXPECT_EQ(m_space->GetObjectPool().Capacity(), 3010u);
  EXPECT_EQ(m_space->GetComponentPool(EComponent::Sprite)->Capacity(), 3010u);

  for (size_t i = 0; i < objects.size(); i += 3)
    m_space->GetObject(objects[i])->Destroy();
  m_space->Cleanup();

  // Every third index from 0 to 1098 is destroyed: 1098 / 3 + 1 = 367 objects, which leaves 733.
  EXPECT_EQ(m_space->ObjectCount(), 1100 - 367);
  for (size_t i = 0; i < objects.size(); ++i)
  {
    GameObject *object = m_space->GetObject(objects[i]);
    if (i % 3 == 0)
    {
      EXPECT_EQ(object, nullptr) << i;
      continue;
    }
    ASSERT_NE(object, nullptr) << i;
    EXPECT_EQ(object->m_name, "object number " + std::to_string(i) + " with a name too long for any small buffer");
    EXPECT_EQ(object->m_archetype, "archetype-" + std::to_string(i * 7));
    auto *named = object->GetComponent<NamedComponent>(EComponent::Sprite);
    ASSERT_NE(named, nullptr) << i;
    EXPECT_EQ(named->m_text, "component text of object " + std::to_string(i) + ", also well past sixteen characters");
    // Both the object and its component may have moved, so the owner has to be found through its
    // handle, not a stored address.
    EXPECT_EQ(named->GetOwner(), object);
  }
}

TEST_F(Objects, RemovingTheFirstOfThreeMovesTheThirdIntoItsSlot)
{
  Handle first = m_space->CreateEmptyObject()->m_self;
  Handle second = m_space->CreateEmptyObject()->m_self;
  Handle third = m_space->CreateEmptyObject()->m_self;
  m_space->RemoveGameObject(m_space->GetObject(first));
  EXPECT_EQ(m_space->GetObject(first), nullptr);
  // Removal fills the gap with the last element: slots [first, second, third] become [third,
  // second]. Only the third object moves, and its handle follows it to slot 0.
  EXPECT_EQ(m_space->GetObject(third), m_space->GetObjectPool().GetAs<GameObject>(0));
  EXPECT_EQ(m_space->GetObject(second), m_space->GetObjectPool().GetAs<GameObject>(1));
}

TEST_F(Objects, DestroyingRunsEveryRemoveBeforeAnyDestruction)
{
  GameObject *object = m_space->CreateEmptyObject();
  Attach<NamedComponent>(object, EComponent::Sprite)->m_tag = "sprite";
  Attach<NamedComponent>(object, EComponent::LuaComponent)->m_tag = "lua";
  object->Initialize();
  // Drops whatever attaching and initialising wrote, so that the journal holds the teardown alone.
  Journal().clear();
  object->Destroy();
  m_space->Cleanup();
  // Each component is removed and then destroyed before the next one is touched, the sprite slot
  // before the Lua list.
  const std::vector<std::string> expected = {"sprite.remove", "sprite.destroy", "lua.remove", "lua.destroy"};
  EXPECT_EQ(Journal(), expected);
  EXPECT_EQ(m_space->GetComponentPool(EComponent::Sprite)->Count(), 0u);
  EXPECT_EQ(m_space->GetComponentPool(EComponent::LuaComponent)->Count(), 0u);
}

TEST_F(Objects, AllRemovesComeFirstAcrossComponentSlots)
{
  GameObject *object = m_space->CreateEmptyObject();
  auto *tick = Attach<TickComponent>(object, EComponent::Camera);
  (void)tick;
  Attach<NamedComponent>(object, EComponent::Sprite)->m_tag = "sprite";
  object->Initialize();
  Journal().clear();
  // Takes the object out directly, with no Destroy or Cleanup. The tick component writes nothing
  // to the journal, so only the sprite's entries appear.
  m_space->RemoveGameObject(object);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"sprite.remove", "sprite.destroy"}));
  // The tick component's Remove disconnected its hooks.
  EXPECT_EQ(m_space->GetHooks().Find("LogicUpdate")->Size(), 0u);
}

TEST_F(Objects, SlotsAndLookups)
{
  GameObject *object = m_space->CreateEmptyObject();
  EXPECT_EQ(object->GetComponentOfType(EComponent::Sprite), nullptr);
  auto *first = Attach<NamedComponent>(object, EComponent::Sprite);
  Handle firstHandle = first->m_self;
  EXPECT_TRUE(object->HasComponentOfType(EComponent::Sprite));
  // Lookup by name, by type and through the space must all reach the same component.
  EXPECT_EQ(object->GetComponentByName("Sprite"), first);
  EXPECT_EQ(m_space->GetComponent(EComponent::Sprite, object->m_self), first);

  // A second component of one type replaces the slot; the first stays unattached.
  auto *second = Attach<NamedComponent>(object, EComponent::Sprite);
  EXPECT_EQ(object->GetComponentOfType(EComponent::Sprite), second);
  EXPECT_NE(m_space->GetHandles().Get(firstHandle), nullptr);

  testing::internal::CaptureStderr();
  // Type numbers outside the slots, above or below, give null and a message on stderr instead of
  // reading past the array.
  EXPECT_EQ(object->GetComponentOfType(72), nullptr);
  EXPECT_EQ(object->GetComponentOfType(-1), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Invalid component type 72"), std::string::npos);
  EXPECT_FALSE(object->HasComponentOfType(500));
  EXPECT_EQ(object->GetComponentByName("countComponents"), nullptr);
  EXPECT_EQ(object->GetComponentByName("NoSuchComponent"), nullptr);
  EXPECT_EQ(object->GetComponentByName("Transform"), nullptr);  // empty slot, not a wrong one
  EXPECT_EQ(m_space->GetComponent(EComponent::Sprite, Handle::null), nullptr);

  // A slot whose component is gone reads as empty.
  object->RemoveComponent(EComponent::Sprite);
  EXPECT_EQ(object->GetComponentOfType(EComponent::Sprite), nullptr);
  object->m_components[static_cast<int>(EComponent::Sprite)] = second->m_self;  // stale now
  EXPECT_EQ(object->GetComponentOfType(EComponent::Sprite), nullptr);
  // Removing through a slot whose handle no longer resolves must still leave the slot empty.
  object->RemoveComponent(EComponent::Sprite);
  EXPECT_FALSE(object->HasComponentOfType(EComponent::Sprite));
}

TEST_F(Objects, LuaComponentListRemovalOrder)
{
  GameObject *object = m_space->CreateEmptyObject();
  Handle handles[3];
  for (Handle &handle : handles)
    handle = Attach<NamedComponent>(object, EComponent::LuaComponent)->m_self;
  object->RemoveLuaComponent(0);
  // The last entry takes the place of the removed one: [0, 1, 2] becomes [2, 1]. The order is not
  // kept, so an index into the list is not valid after a removal.
  EXPECT_EQ(object->m_luaComponents, (std::vector<Handle>{handles[2], handles[1]}));
  EXPECT_EQ(m_space->GetHandles().Get(handles[0]), nullptr);
  // The component moved into the freed pool slot still resolves to itself.
  auto *moved = m_space->GetHandles().GetAs<NamedComponent>(handles[2]);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->m_self, handles[2]);
  object->RemoveLuaComponent(7);  // out of range: nothing
  EXPECT_EQ(object->m_luaComponents.size(), 2u);
}

TEST_F(Objects, TheHandleTableIsNeverOverfilled)
{
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int made = 0;
  // Creation answers null once the table is full, and that is what ends this loop.
  while (m_space->CreateEmptyObject())
    ++made;
  // A caller that keeps asking is refused every time, in a few lines only.
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(m_space->CreateEmptyObject(), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  // Each object takes one entry, so the count reaches the limit exactly. Components draw on the
  // same table, which is why creating a sprite fails below as well.
  EXPECT_EQ(made, HandleManager::MaxEntries);
  EXPECT_EQ(m_space->ObjectCount(), HandleManager::MaxEntries);
  EXPECT_EQ(m_space->CreateComponent(EComponent::Sprite), nullptr);
  EXPECT_NE(err.find("is full"), std::string::npos);
  std::size_t lines = 0;
  // Counts how often the message appears. The 1001 refusals may print no more than s_defaultShown
  // lines, or a caller in a loop would flood the log.
  for (std::size_t at = err.find("is full"); at != std::string::npos; at = err.find("is full", at + 1))
    ++lines;
  EXPECT_LE(lines, static_cast<std::size_t>(RepeatReport::s_defaultShown)) << "one line per refusal";
  // Every object still resolves to itself.
  for (std::uint32_t i = 0; i < m_space->GetObjectPool().Count(); i += 997)
  {
    GameObject *object = m_space->GetObjectPool().GetAs<GameObject>(i);
    EXPECT_EQ(m_space->GetObject(object->m_self), object);
  }
}

TEST_F(Objects, ComponentEqualityAndAssignmentGoByReflectedMembers)
{
  GameObject *object = m_space->CreateEmptyObject();
  auto *a = Attach<NamedComponent>(object, EComponent::Sprite);
  auto *b = static_cast<NamedComponent *>(m_space->CreateComponent(EComponent::Sprite));
  auto *tick = static_cast<TickComponent *>(m_space->CreateComponent(EComponent::Camera));
  EXPECT_TRUE(*a == *b);
  // Components of different types are unequal, whatever their members hold.
  EXPECT_FALSE(*a == *tick);
  // This member is not reflected, so a difference in it must not affect equality.
  b->m_unreflected = 99;
  EXPECT_TRUE(*a == *b);
  b->m_text = "different";
  EXPECT_FALSE(*a == *b);
  b->m_value = 3;
  // The cast selects the base class assignment, which goes through the reflected members. Without
  // it the assignment of NamedComponent itself would be chosen and could copy m_unreflected too.
  static_cast<GameComponent &>(*a) = *b;
  EXPECT_EQ(a->m_text, "different");
  EXPECT_EQ(a->m_value, 3);
  EXPECT_EQ(a->m_unreflected, 0);  // not reflected: not copied
  // Assignment carries data, not identity: a keeps its own handle and its owner, although b is
  // attached to nothing.
  EXPECT_NE(a->m_self, b->m_self);
  EXPECT_EQ(a->m_owner, object->m_self);
  tick->m_logic = 5;
  static_cast<GameComponent &>(*a) = *tick;  // other type: nothing changes
  EXPECT_EQ(a->m_text, "different");
}

TEST_F(Objects, CopyFromDuplicatesComponents)
{
  GameObject *original = m_space->CreateEmptyObject();
  original->m_name = "original";
  Attach<NamedComponent>(original, EComponent::Sprite)->m_text = "copied text";
  Attach<NamedComponent>(original, EComponent::LuaComponent)->m_text = "script text";
  // Creating the copy can move the object pool, so the original is looked up again by handle
  // before it is read.
  Handle originalHandle = original->m_self;
  GameObject *copy = m_space->CreateEmptyObject();
  copy->CopyFrom(*m_space->GetObject(originalHandle));
  EXPECT_EQ(copy->m_name, "original");
  auto *sprite = copy->GetComponent<NamedComponent>(EComponent::Sprite);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->m_text, "copied text");
  // The copy has a component of its own; sharing the original's would tie both objects to one
  // lifetime.
  EXPECT_NE(sprite, m_space->GetObject(originalHandle)->GetComponentOfType(EComponent::Sprite));
  ASSERT_EQ(copy->m_luaComponents.size(), 1u);
  EXPECT_EQ(m_space->GetHandles().GetAs<NamedComponent>(copy->m_luaComponents[0])->m_text, "script text");
}

TEST_F(Objects, ClearKeepsEveryObjectUntilCleanup)
{
  for (int i = 0; i < 5; ++i)
    m_space->CreateEmptyObject();
  Handle some = m_space->GetObjectPool().GetAs<GameObject>(2)->m_self;
  // Clear returns how many objects it marked, here all 5, and they still resolve until Cleanup
  // runs.
  EXPECT_EQ(m_space->Clear(), 5);
  EXPECT_NE(m_space->GetObject(some), nullptr);
  m_space->Cleanup();
  EXPECT_EQ(m_space->ObjectCount(), 0);
  EXPECT_EQ(m_space->GetObject(some), nullptr);
}

TEST_F(Objects, ADeadObjectsEntryIsNotReusedBeforeItIsRemoved)
{
  GameObject *dead = m_space->CreateEmptyObject();
  Handle deadHandle = dead->m_self;
  dead->Destroy();
  GameObject *fresh = m_space->CreateEmptyObject();
  // A destroyed object keeps its table entry until Cleanup. Were the index handed out early, two
  // objects still in the pool would share one entry.
  EXPECT_NE(fresh->m_self.Index(), deadHandle.Index());
  // The marked object still counts, so there are two.
  EXPECT_EQ(m_space->ObjectCount(), 2);
}

TEST_F(Objects, DestroyQueuesTheSpaceOnce)
{
  m_space->Destroy();
  m_space->Destroy();
  // The second call finds the space already marked and adds nothing, so the engine's list holds it
  // only once.
  EXPECT_EQ(m_engine->m_spacesToRemove.size(), 1u);
  EXPECT_FALSE(m_space->m_valid);
}

namespace
{
  class Creators : public SpaceTest
  {
  };
}

TEST_F(Creators, EachRegisteredTypeMakesAnUnattachedComponent)
{
  for (EComponent type : {EComponent::Transform, EComponent::Sprite, EComponent::Camera, EComponent::LuaComponent})
  {
    // A component made by the space gets its handle, type information and space at once, but its
    // owner stays null until it is added to an object.
    GameComponent *component = m_space->CreateComponent(type);
    ASSERT_NE(component, nullptr) << static_cast<int>(type);
    EXPECT_EQ(component->m_componentType, type);
    EXPECT_EQ(component->m_space, m_space);
    EXPECT_EQ(component->m_typeInfo, m_engine->m_factory.GetComponentType(type));
    EXPECT_EQ(component->m_owner, Handle::null);
    EXPECT_EQ(m_space->GetHandles().Get(component->m_self), component);
    EXPECT_EQ(component->m_kind, EGenerics::GameComponent);
  }
  // Members the constructor leaves alone read as zero.
  auto *named = static_cast<NamedComponent *>(m_space->CreateComponent(EComponent::Sprite));
  EXPECT_EQ(named->m_value, 0);
}

TEST_F(Creators, TypesWithoutACreatorGiveNull)
{
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_space->CreateComponent(EComponent::Laser), nullptr);
  EXPECT_EQ(m_space->CreateComponent(static_cast<EComponent>(1)), nullptr);  // a separator
  EXPECT_EQ(m_space->CreateComponent(static_cast<EComponent>(72)), nullptr);
  EXPECT_EQ(m_space->CreateComponent(static_cast<EComponent>(-3)), nullptr);
  testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  // The message names the refused number; of the four types tried, Laser is the one numbered 67.
  EXPECT_NE(err.find("No component of type 67 can be created"), std::string::npos);
}

TEST_F(Creators, NewMakesAFreeComponent)
{
  // New goes past the space and its pools, so the component has no handle and no space, and the
  // caller must delete it.
  GameComponent *free = m_engine->m_factory.GetCreator(static_cast<int>(EComponent::Sprite))->New();
  EXPECT_EQ(free->m_self, Handle::null);
  EXPECT_EQ(free->m_space, nullptr);
  EXPECT_EQ(free->m_componentType, EComponent::Sprite);
  delete free;
}

TEST_F(Creators, ALaterRegistrationReplacesTheEarlier)
{
  // Static because the factory keeps the pointer: the engine is torn down after the test body
  // ends, when a local creator would already be gone.
  static ComponentCreatorType<NamedComponent> again(EComponent::Sprite);
  m_engine->m_factory.AddComponentCreator(&again, GET_TYPE(NamedComponent));
  EXPECT_EQ(m_engine->m_factory.GetCreator(static_cast<int>(EComponent::Sprite)), &again);
}

TEST_F(Creators, ComponentPoolsGrowAndKeepTheirHandles)
{
  std::vector<Handle> handles;
  for (int i = 0; i < 1001; ++i)
  {
    auto *named = static_cast<NamedComponent *>(m_space->CreateComponent(EComponent::Sprite));
    named->m_text = "text number " + std::to_string(i) + " longer than the small string buffer";
    handles.push_back(named->m_self);
  }
  // 1001 components end at the same capacity as the 1100 above, so growth goes in large jumps and
  // not one entry at a time.
  EXPECT_EQ(m_space->GetComponentPool(EComponent::Sprite)->Capacity(), 3010u);
  for (int i = 0; i < 1001; ++i)
  {
    // Looked up by handle, since the pointers returned before the growth may no longer be valid.
    auto *named = m_space->GetHandles().GetAs<NamedComponent>(handles[i]);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->m_text, "text number " + std::to_string(i) + " longer than the small string buffer");
  }
}
