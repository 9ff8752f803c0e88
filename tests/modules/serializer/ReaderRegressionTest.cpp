#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/factory/Factory.h"
#include "modules/serializer/SerializerTestUtil.h"
#include "types/SpaceFixture.h"
#include "types/object/Archetype.h"

// Inputs the file readers' fuzz target found faults with. Each is read the
// ways the program reads files; the sanitizer build turns any leak or bad
// read into a failure.
namespace Framework::Testing
{
  namespace
  {
    struct FoundInput
    {
      const char *label;
      std::string bytes;
      // A line the reader must log for it.
      const char *logged;
    };

    class ReaderRegression : public SpaceTest, public testing::WithParamInterface<FoundInput>
    {
    protected:
      void TearDown() override
      {
        std::remove(m_path.c_str());
        SpaceTest::TearDown();
      }

      static std::string Captured(const std::function<void()> &body)
      {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        body();
        std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
      }

      std::string m_path = "/tmp/quorvik_regression_" + std::to_string(::getpid()) + ".txt";
    };

    TEST_P(ReaderRegression, ReadsWithALogLineAndGoesOn)
    {
      const FoundInput &input = GetParam();
      {
        std::ofstream out(m_path, std::ios::binary);
        out << input.bytes;
      }
      Factory &factory = m_engine->m_factory;
      std::string log = Captured([&] {
        // As an archetype file, through the scratch-space reader and into a space.
        TextFile text;
        Archetype archetype;
        text.Read(input.bytes, [&](File &file) { DeserializeArchetype(&file, archetype); });
        factory.LoadObjectFromArchetypeFile(m_space, m_path);
        // As a space file.
        if (GameSpace *space = factory.LoadSpaceFile(m_path))
          m_engine->RemoveSpace(space);
      });
      EXPECT_NE(log.find(input.logged), std::string::npos) << log;
      EXPECT_EQ(g_Serializer.m_depth, 0);
      // The engine goes on: the space still takes objects.
      EXPECT_NE(m_space->CreateEmptyObject(), nullptr);
    }

    INSTANTIATE_TEST_SUITE_P(
      Found, ReaderRegression,
      testing::Values(
        // The archetype reader's scratch space was dropped with its object inside.
        FoundInput{"scratch object outlived its space",
                   "x\r\nach_Platform\r\n  name std::string \"A\"\r\n  Transform:m_translation Vec3\r\n  {\r\n"
                   "    x_ float 1\r\n  }\r\n  Sprite:m_value int 3\r\n",
                   "Invalid type found"}),
      [](const testing::TestParamInfo<FoundInput> &info) {
        std::string name;
        for (const char *p = info.param.label; *p; ++p)
          name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
      });
  }

  // Found by the fuzzer: a class other than the script component in the Lua
  // component slot (the test components put one there) was cast to the
  // script component before its state was asked for when copying or writing.
  TEST_F(SpaceTest, AnotherClassInTheLuaSlotIsNotAskedForAScriptState)
  {
    GameObject *object = m_space->CreateEmptyObject();
    Handle self = object->m_self;
    auto *named = Attach<NamedComponent>(object, EComponent::LuaComponent);
    named->m_text = "t";
    object = m_space->GetObject(self);
    ASSERT_EQ(object->m_luaComponents.size(), 1u);
    Archetype archetype;
    archetype.UpdateFromObject(*object);
    EXPECT_EQ(archetype.m_luaComponents.size(), 1u);
    TextFile text;
    std::string written = text.Write([&](File &file) {
      GET_TYPE(GameObject)->Serialize(&file, Variable(GET_TYPE(GameObject), object));
    });
    EXPECT_NE(written.find("m_text std::string \"t\""), std::string::npos) << written;
  }
}
