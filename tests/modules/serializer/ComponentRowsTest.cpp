/*
 * Tests the reflected members of the collider, pad and sound components from their records up to
 * space files, member paths, setters and archetypes. The fixture builds an engine with physics and
 * one space, and its helpers create objects, attach components and load a space from text. The
 * first tests compare the member tables themselves; the later ones send values through a file, an
 * archetype or a setter and read them back from the live component. Objects and components are
 * fetched again by handle, name or type after steps that may create or move them. A collider gets
 * its body on initialisation, so the geometry checks come after that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "components/input/GamePad.h"
#include "components/physics/BoxCollider.h"
#include "components/physics/CircleCollider.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/serializer/SerializerTestUtil.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/Archetype.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework::Testing
{
  namespace
  {
    // An engine with the physics system (bodies are real) and the pad and
    // sound components, and one space.
    class ComponentRowsTest : public testing::Test
    {
    protected:
      // The physics system is added and initialised before any object exists, because colliders
      // need it to make their bodies. The space comes last, once the factory knows the creators.
      void SetUp() override
      {
        g_WindowActive = true;
        m_engine = new Engine();
        m_physics = new VantorPhysics();
        m_engine->AddSystem(m_physics);
        m_physics->Initialize();
        // Static, because the factory is handed their addresses: they are built once, outlive each
        // test's engine and are given anew to the next one.
        static ComponentCreatorType<GamePad> pad(EComponent::GamePad);
        static ComponentCreatorType<SoundEmitter> emitter(EComponent::SoundEmitter);
        static ComponentCreatorType<SoundPlayer> player(EComponent::SoundPlayer);
        m_engine->m_factory.AddComponentCreator(&pad, GET_TYPE(GamePad));
        m_engine->m_factory.AddComponentCreator(&emitter, GET_TYPE(SoundEmitter));
        m_engine->m_factory.AddComponentCreator(&player, GET_TYPE(SoundPlayer));
        m_space = m_engine->CreateSpace("rows");
      }
      // The file is removed whether or not the test wrote one; a missing file merely makes the
      // removal fail. The engine is shut down before it is deleted.
      void TearDown() override
      {
        std::remove(m_path.c_str());
        m_engine->Shutdown();
        delete m_engine;
      }

      // Returns an object that has a Transform but is not initialised. The handle is kept across
      // CreateComponent and AddComponent and the object looked up again each time, so no address
      // from before those calls is relied on.
      GameObject *MakeObject(GameSpace *space, const char *name, const Vec3 &position)
      {
        GameObject *object = space->CreateEmptyObject();
        object->m_name = name;
        Handle self = object->m_self;
        auto *transform = static_cast<Transform *>(space->CreateComponent(EComponent::Transform));
        transform->m_translation = position;
        space->GetObject(self)->AddComponent(transform);
        return space->GetObject(self);
      }

      // T has to be the class that belongs to the EComponent value, as the cast is unchecked. The
      // pointer returned is the one the object itself gives, not the one CreateComponent made. The
      // component is not initialised here, so a collider has no body until the object's Initialize
      // runs.
      template <typename T>
      T *Attach(GameSpace *space, Handle object, EComponent type)
      {
        auto *component = static_cast<T *>(space->CreateComponent(type));
        space->GetObject(object)->AddComponent(component);
        return space->GetObject(object)->GetComponent<T>(type);
      }

      // Gives the first object with that name, or null. Names are not required to differ, so tests
      // use distinct ones within a space.
      GameObject *Find(GameSpace *space, const std::string &name)
      {
        ObjectPool &pool = space->GetObjectPool();
        for (std::uint32_t i = 0; i < pool.Count(); ++i)
          if (pool.GetAs<GameObject>(i)->m_name == name)
            return pool.GetAs<GameObject>(i);
        return nullptr;
      }

      // Reads a space file made of the text (after its name line).
      GameSpace *LoadText(const std::string &text)
      {
        {
          // The scope ends with the file closed, so the buffered text has reached it before the
          // factory opens the same path.
          std::FILE *out = std::fopen(m_path.c_str(), "wb");
          std::fwrite(text.data(), 1, text.size(), out);
          std::fclose(out);
        }
        return m_engine->m_factory.LoadSpaceFile(m_path);
      }

      Engine *m_engine = nullptr;
      VantorPhysics *m_physics = nullptr;
      GameSpace *m_space = nullptr;
      // The process id keeps test programs that run at the same time from sharing a file.
      std::string m_path = "/tmp/quorvik_rows_" + std::to_string(::getpid()) + ".space";
    };

    struct MemberRow
    {
      const char *name;
      const TypeInfo *type;
      std::uint32_t offset;
      const char *label;
      bool hasSetter;
    };

    // Distance in bytes from the start of an object to one of its fields. It works on a real
    // object, so it also serves inherited fields, where offsetof is not guaranteed for every
    // class.
    std::uint32_t At(const void *owner, const void *field)
    {
      return static_cast<std::uint32_t>(static_cast<const char *>(field) - static_cast<const char *>(owner));
    }

    // In the order of writing and of the tweak bars; all tweakable, none for Lua.
    TEST_F(ComponentRowsTest, MembersHaveTheirNamesLabelsFlagsAndSetters)
    {
      // These two serve for measuring offsets alone and are never attached to an object.
      BoxCollider box;
      GamePad pad;
      const std::vector<MemberRow> shared = {
        {"m_materialName", GET_TYPE(std::string), At(&box, &box.m_materialName), "Material", false},
        {"m_hasCollisionCallback", GET_TYPE(bool), At(&box, &box.m_hasCollisionCallback), "UsesCallback", false},
        {"m_CollisionGroup", GET_TYPE(std::string), At(&box, &box.m_CollisionGroup), "CollisionGroup", false},
        {"m_snap", GET_TYPE(bool), At(&box, &box.m_snap), "Snapple", false},
      };
      std::vector<MemberRow> boxRows = {
        {"m_width", GET_TYPE(float), At(&box, &box.m_width), "Width", true},
        {"m_height", GET_TYPE(float), At(&box, &box.m_height), "Height", true},
      };
      boxRows.insert(boxRows.end(), shared.begin(), shared.end());
      // The circle has no field of its own for the radius: "m_radius" lies at the offset of
      // m_width. The tests below therefore set and read a circle's radius through m_width.
      std::vector<MemberRow> circleRows = {{"m_radius", GET_TYPE(float), At(&box, &box.m_width), "Radius", false}};
      circleRows.insert(circleRows.end(), shared.begin(), shared.end());
      const std::vector<MemberRow> padRows = {
        {"GamepadIndex", GET_TYPE(int), At(&pad, &pad.GamepadIndex), "PadNumber", true}};

      const std::pair<const char *, const std::vector<MemberRow> *> types[] = {
        {"BoxCollider", &boxRows}, {"CircleCollider", &circleRows}, {"GamePad", &padRows}};
      for (const auto &[typeName, rows] : types)
      {
        const TypeInfo *type = TypeRegistry::FindType(typeName);
        ASSERT_NE(type, nullptr) << typeName;
        // Stops the test on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(type->GetMembers().size(), rows->size()) << typeName;
        for (std::size_t i = 0; i < rows->size(); ++i)
        {
          const MemberRow &row = (*rows)[i];
          // Compared by position, not looked up by name, because the order of the members is part
          // of what is checked.
          const Member &member = type->GetMembers()[i];
          SCOPED_TRACE(std::string(typeName) + "::" + row.name);
          EXPECT_STREQ(member.m_name, row.name);
          EXPECT_EQ(member.m_type, row.type);
          EXPECT_EQ(member.m_offset, row.offset);
          EXPECT_TRUE(member.m_tweakable);
          EXPECT_FALSE(member.IsLuaExposed());
          EXPECT_STREQ(member.m_tweakLabel, row.label);
          EXPECT_EQ(member.Setter().IsBound(), row.hasSetter);
        }
      }
    }

    TEST_F(ComponentRowsTest, RecordsCarryTheirTweakCodesAndMetatables)
    {
      struct Row
      {
        const char *name;
        const TypeInfo *record;
        int tweak;
        const char *metatable;
      };
      const Row rows[] = {
        {"BoxCollider", GET_TYPE(BoxCollider), 26, "__BoxCollider_MT"},
        {"CircleCollider", GET_TYPE(CircleCollider), 26, "__CircleCollider_MT"},
        {"GamePad", GET_TYPE(GamePad), 26, "__GamePad_MT"},
        {"SoundEmitter", GET_TYPE(SoundEmitter), 0, "__SoundEmitter_MT"},
        {"SoundPlayer", GET_TYPE(SoundPlayer), 0, "__SoundPlayer_MT"},
        {"GamePadInput", GET_TYPE(GamePadInput), 0, "__GamePadInput_MT"},
        // A pointer shares its pointee's Lua metatable.
        {"GamePadInput*", GET_TYPE(GamePadInput *), 0, "__GamePadInput_MT"},
      };
      for (const Row &row : rows)
      {
        SCOPED_TRACE(row.name);
        // Lookup by name and lookup by C++ type have to end at the very same record.
        EXPECT_EQ(TypeRegistry::FindType(row.name), row.record);
        EXPECT_EQ(row.record->TweakType(), row.tweak);
        EXPECT_STREQ(row.record->GetMetatableName(), row.metatable);
        // With no hooks of their own, these types are written and read by the default handlers
        // through their member lists.
        EXPECT_FALSE(row.record->GetSerializeHook());
        EXPECT_FALSE(row.record->GetDeserializeHook());
      }
      EXPECT_TRUE(GET_TYPE(SoundEmitter)->GetMembers().empty());
      EXPECT_TRUE(GET_TYPE(SoundPlayer)->GetMembers().empty());
      EXPECT_EQ(GET_TYPE(GamePadInput *)->Size(), sizeof(void *));
      EXPECT_TRUE(GET_TYPE(GamePadInput *)->IsPOD());
      EXPECT_EQ(GET_TYPE(GamePad)->Size(), sizeof(GamePad));
    }

    // Every row a space file can hold comes back with its values, and the
    // objects read are initialised (the colliders get their bodies).
    TEST_F(ComponentRowsTest, SpaceFileRoundTripKeepsEveryRow)
    {
      // Handles are kept, not pointers, because the second object and the components are created
      // before the first one is used again.
      Handle crate = MakeObject(m_space, "Crate", Vec3(4, 2, 0))->m_self;
      auto *box = Attach<BoxCollider>(m_space, crate, EComponent::BoxCollider);
      // The values set here differ from those a new collider starts with, so a row lost on the way
      // shows up as a default.
      box->m_width = 30.0f;
      box->m_height = 8.0f;
      box->m_materialName = "Metal";
      box->m_hasCollisionCallback = true;
      box->m_CollisionGroup = "Player1";
      box->m_snap = true;
      Attach<GamePad>(m_space, crate, EComponent::GamePad)->GamepadIndex = 3;
      Attach<SoundEmitter>(m_space, crate, EComponent::SoundEmitter);
      Handle ball = MakeObject(m_space, "Ball", Vec3(-3, 9, 0))->m_self;
      auto *circle = Attach<CircleCollider>(m_space, ball, EComponent::CircleCollider);
      // Stored in the file under "m_radius" and read back into the same field.
      circle->m_width = 20.0f;
      circle->m_materialName = "Rubber";
      Attach<SoundPlayer>(m_space, ball, EComponent::SoundPlayer);
      // Both objects are initialised before saving, so the file is written from colliders that
      // already have bodies.
      m_space->GetObject(crate)->Initialize();
      m_space->GetObject(ball)->Initialize();

      ASSERT_TRUE(m_engine->m_factory.SaveSpaceFile(m_space, m_path));
      // The saved space goes away before reading, so the objects found afterwards can come from
      // the file alone. The pointer is cleared because the space it named is gone.
      m_engine->RemoveSpace(m_space);
      m_space = nullptr;
      GameSpace *read = m_engine->m_factory.LoadSpaceFile(m_path);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->GetName(), "rows");

      GameObject *crateRead = Find(read, "Crate");
      ASSERT_NE(crateRead, nullptr);
      auto *boxRead = crateRead->GetComponent<BoxCollider>(EComponent::BoxCollider);
      ASSERT_NE(boxRead, nullptr);
      EXPECT_FLOAT_EQ(boxRead->m_width, 30.0f);
      EXPECT_FLOAT_EQ(boxRead->m_height, 8.0f);
      EXPECT_EQ(boxRead->m_materialName, "Metal");
      EXPECT_TRUE(boxRead->m_hasCollisionCallback);
      EXPECT_EQ(boxRead->m_CollisionGroup, "Player1");
      EXPECT_TRUE(boxRead->m_snap);
      // Nothing in the test initialises the objects that were read; loading has to do it.
      // GetVertex is asked only after this check.
      ASSERT_TRUE(boxRead->HasBody());
      // A 30 x 8 box: its corners lie 15 and 4 units from its centre.
      Vec3 corner = boxRead->GetVertex(0);
      // The sign depends on which corner has index 0, so the absolute value is compared. The crate
      // stands at (4, 2), yet 15 and 4 come out, so the vertex is relative to the centre and not a
      // world position.
      EXPECT_NEAR(std::fabs(corner.x), 15.0f, 1e-3f);
      EXPECT_NEAR(std::fabs(corner.y), 4.0f, 1e-3f);
      ASSERT_NE(crateRead->GetComponent<GamePad>(EComponent::GamePad), nullptr);
      EXPECT_EQ(crateRead->GetComponent<GamePad>(EComponent::GamePad)->GamepadIndex, 3);
      EXPECT_NE(crateRead->GetComponent<SoundEmitter>(EComponent::SoundEmitter), nullptr);

      GameObject *ballRead = Find(read, "Ball");
      ASSERT_NE(ballRead, nullptr);
      auto *circleRead = ballRead->GetComponent<CircleCollider>(EComponent::CircleCollider);
      ASSERT_NE(circleRead, nullptr);
      EXPECT_FLOAT_EQ(circleRead->m_width, 20.0f);
      EXPECT_EQ(circleRead->m_materialName, "Rubber");
      // Left untouched before saving, in contrast to the box, so a false value is covered too.
      EXPECT_FALSE(circleRead->m_snap);
      EXPECT_TRUE(circleRead->HasBody());
      EXPECT_NE(ballRead->GetComponent<SoundPlayer>(EComponent::SoundPlayer), nullptr);
    }

    // The block forms as the files hold them, member by member.
    TEST_F(ComponentRowsTest, ComponentBlocksReadAsStored)
    {
      // One component block and the size expected from it. Where the block does not give a value,
      // the expected one is the default of 12.
      struct Case
      {
        const char *label;
        const char *block;
        EComponent type;
        float width;
        float height;
      };
      const Case cases[] = {
        {"box", "BoxCollider\r\n  {\r\n    m_width float 2.500000\r\n    m_height float 7.000000\r\n  }\r\n",
         EComponent::BoxCollider, 2.5f, 7.0f},
        // The circle's radius is the width; it has no "m_height" member, so
        // that word and its value are skipped.
        {"circle", "CircleCollider { m_radius float 9 m_height float 3 }", EComponent::CircleCollider, 9.0f, 12.0f},
        {"member the box does not have", "BoxCollider { m_radius float 5 m_height float 6 }", EComponent::BoxCollider,
         12.0f, 6.0f},
      };
      for (const Case &c : cases)
      {
        SCOPED_TRACE(c.label);
        // The first line is the space's name. The GamePad block follows the tested one, so its
        // index of 2 arrives only if the reader stopped exactly at the end of the collider, even
        // after skipping a member.
        GameSpace *space = LoadText(std::string("one\r\nGameObject\r\n{\r\n  name std::string \"A\"\r\n") +
                                    "  archetype std::string \"\"\r\n  " + c.block +
                                    "\r\n  GamePad { GamepadIndex int 2 }\r\n}\r\n");
        ASSERT_NE(space, nullptr);
        GameObject *object = Find(space, "A");
        ASSERT_NE(object, nullptr);
        // Read through RigidBody, which holds the width and height of both shapes, so one loop can
        // check either collider.
        auto *collider = object->GetComponent<RigidBody>(c.type);
        ASSERT_NE(collider, nullptr);
        EXPECT_FLOAT_EQ(collider->m_width, c.width);
        EXPECT_FLOAT_EQ(collider->m_height, c.height);
        ASSERT_NE(object->GetComponent<GamePad>(EComponent::GamePad), nullptr);
        EXPECT_EQ(object->GetComponent<GamePad>(EComponent::GamePad)->GamepadIndex, 2);
        // The space is removed within the loop, so each case loads into an engine without the
        // objects of the one before.
        m_engine->RemoveSpace(space);
      }
    }

    // A line after an archetype reference names a member by its path.
    TEST_F(ComponentRowsTest, MemberPathsReachTheNewRows)
    {
      Handle crate = MakeObject(m_space, "Crate", Vec3())->m_self;
      Attach<BoxCollider>(m_space, crate, EComponent::BoxCollider);
      Attach<GamePad>(m_space, crate, EComponent::GamePad);
      // CacheArchetype gives access to the entry kept under that name, so the second call changes
      // the one just filled. The reference "ach_Crate" in the text below is resolved through this
      // entry.
      m_engine->m_factory.CacheArchetype("Crate").UpdateFromObject(*m_space->GetObject(crate));
      m_engine->m_factory.CacheArchetype("Crate").m_archetype = "Crate";
      // Each path is component, colon, member. "m_nothing" does not exist, and the m_snap line
      // after it checks that an unknown path costs its own line and not the rest.
      GameSpace *space = LoadText("two\r\nach_Crate\r\n  name std::string \"Moved\"\r\n"
                                  "  BoxCollider:m_height float 2.5\r\n  GamePad:GamepadIndex int 1\r\n"
                                  "  BoxCollider:m_nothing float 1\r\n  BoxCollider:m_snap bool true\r\n");
      ASSERT_NE(space, nullptr);
      GameObject *object = Find(space, "Moved");
      ASSERT_NE(object, nullptr);
      ASSERT_NE(object->GetComponent<BoxCollider>(EComponent::BoxCollider), nullptr);
      EXPECT_FLOAT_EQ(object->GetComponent<BoxCollider>(EComponent::BoxCollider)->m_height, 2.5f);
      EXPECT_TRUE(object->GetComponent<BoxCollider>(EComponent::BoxCollider)->m_snap);
      EXPECT_EQ(object->GetComponent<GamePad>(EComponent::GamePad)->GamepadIndex, 1);
    }

    // The tweak bars write through the setters: a box takes its new size at once.
    TEST_F(ComponentRowsTest, SettersRunOnTheComponent)
    {
      Handle crate = MakeObject(m_space, "Crate", Vec3())->m_self;
      Attach<BoxCollider>(m_space, crate, EComponent::BoxCollider);
      Attach<GamePad>(m_space, crate, EComponent::GamePad);
      m_space->GetObject(crate)->Initialize();
      // Fetched after the last component was attached and the object initialised; the loop below
      // keeps using this pointer.
      auto *box = m_space->GetObject(crate)->GetComponent<BoxCollider>(EComponent::BoxCollider);
      ASSERT_TRUE(box->HasBody());

      struct Case
      {
        const char *member;
        float value;
        float halfX;
        float halfY;
      };
      // The cases build on each other. Width 40 gives a half of 20, with the height still at its
      // default 12, so 6. Height 10 then gives 5, while 20 remains from the first case, so the
      // order cannot be swapped.
      const Case cases[] = {{"m_width", 40.0f, 20.0f, 6.0f}, {"m_height", 10.0f, 20.0f, 5.0f}};
      for (const Case &c : cases)
      {
        SCOPED_TRACE(c.member);
        Function setter = GET_TYPE(BoxCollider)->GetMember(c.member)->Setter();
        // The setter from the record belongs to the class, not to an object; the context says
        // which box it runs on.
        setter.Context() = Variable(GET_TYPE(BoxCollider), box);
        float value = c.value;
        setter.Invoke(value);
        // No physics step lies between the call and this read, so the setter itself has to rebuild
        // the shape. Writing m_width directly would not be checked by this.
        Vec3 corner = box->GetVertex(0);
        EXPECT_NEAR(std::fabs(corner.x), c.halfX, 1e-3f);
        EXPECT_NEAR(std::fabs(corner.y), c.halfY, 1e-3f);
      }
      EXPECT_FLOAT_EQ(box->m_width, 40.0f);
      EXPECT_FLOAT_EQ(box->m_height, 10.0f);

      auto *pad = m_space->GetObject(crate)->GetComponent<GamePad>(EComponent::GamePad);
      Function setter = GET_TYPE(GamePad)->GetMember("GamepadIndex")->Setter();
      // The setter needs a pad as its context, so it is bound afresh and not taken over from the
      // loop above.
      setter.Context() = Variable(GET_TYPE(GamePad), pad);
      int index = 2;
      setter.Invoke(index);
      EXPECT_EQ(pad->GamepadIndex, 2);
    }

    // Copies made by reflection (archetypes) carry the members.
    TEST_F(ComponentRowsTest, ArchetypeReaderKeepsTheRows)
    {
      TextFile text;
      Archetype archetype;
      // The reader works inside the callback, which gets the text as a File; the archetype lives
      // outside it and keeps what was read. The height is not in the text, and only stored values
      // are checked below.
      text.Read("GameObject { name std::string \"Crate\" archetype std::string \"Crate\" "
                "Transform { Translation Vec3 { x_ float 0 } Rotation float 0 Scale Vec3 { x_ float 1 } } "
                "BoxCollider { m_width float 3 m_materialName std::string \"Ice\" } GamePad { GamepadIndex int 1 } }",
                [&](File &file) { EXPECT_TRUE(DeserializeArchetype(&file, archetype)); });
      EXPECT_EQ(archetype.m_name, "Crate");
      // Kept as a handle because the next CreateObject may move the first object.
      Handle first = archetype.CreateObject(m_space)->m_self;
      GameObject *object = archetype.CreateObject(m_space);
      ASSERT_NE(object, nullptr);
      auto *box = object->GetComponent<BoxCollider>(EComponent::BoxCollider);
      ASSERT_NE(box, nullptr);
      EXPECT_FLOAT_EQ(box->m_width, 3.0f);
      EXPECT_EQ(box->m_materialName, "Ice");
      ASSERT_NE(object->GetComponent<GamePad>(EComponent::GamePad), nullptr);
      EXPECT_EQ(object->GetComponent<GamePad>(EComponent::GamePad)->GamepadIndex, 1);
      // Each copy makes a body of its own.
      auto *other = m_space->GetObject(first)->GetComponent<BoxCollider>(EComponent::BoxCollider);
      // CreateObject is not followed by an Initialize call here, so the bodies have to exist by
      // the time it returns.
      ASSERT_TRUE(box->HasBody());
      ASSERT_TRUE(other->HasBody());
      // If both copies held one body, moving or deleting one object would affect the other.
      EXPECT_NE(box->GetBody(), other->GetBody());
    }
  }
}
