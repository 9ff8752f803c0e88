/*
 * Checks the serializer's text form in both directions: the exact bytes written for values and
 * objects, and what is read back from text that is well formed, shuffled, cut short or random. The
 * fixture sends everything through one TextFile, which puts the text on disk and resets the shared
 * serializer depth before each pass. Single values go through the type information of their C++
 * type, while ReadObject fills a new object in the fixture's space. Tests on damaged input look at
 * what was kept and at what follows the damage, since reading has to go on after it.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "modules/meta/Enums.h"
#include "modules/serializer/SerializerTestUtil.h"
#include "types/SpaceFixture.h"

namespace Framework::Testing
{
  namespace
  {
    class SerializerTest : public SpaceTest
    {
    protected:
      // The argument's C++ type decides what is written: -42 goes out as int and 7u as
      // unsignedint. Text has to be passed as a std::string, because a bare literal would be
      // deduced as a character pointer.
      template <typename T>
      std::string WriteValue(T value)
      {
        return m_text.Write([&](File &file) { GET_TYPE(T)->Serialize(&file, Variable(value)); });
      }
      // The start value is what the variable holds before the read. Choosing one that differs from
      // the expected result shows that the reader really stored something. Without it T cannot be
      // deduced and has to be named.
      template <typename T>
      T ReadValue(const std::string &bytes, T start = T())
      {
        T value = start;
        m_text.Read(bytes, [&](File &file) { GET_TYPE(T)->Deserialize(&file, Variable(value)); });
        return value;
      }

      GameObject *ReadObject(const std::string &bytes)
      {
        GameObject *object = m_space->CreateEmptyObject();
        // Taken before the read, so that the caller gets the object as the space knows it
        // afterwards and not the pointer from before its components were read.
        Handle self = object->m_self;
        m_text.Read(bytes, [&](File &file) {
          GET_TYPE(GameObject)->Deserialize(&file, Variable(GET_TYPE(GameObject), object));
        });
        return m_space->GetObject(self);
      }

      TextFile m_text;
    };

    TEST_F(SerializerTest, BasicValueForms)
    {
      EXPECT_EQ(WriteValue(-42), "int -42\r\n");
      EXPECT_EQ(WriteValue(7u), "unsignedint 7\r\n");
      EXPECT_EQ(WriteValue(1.5f), "float 1.500000\r\n");
      EXPECT_EQ(WriteValue(false), "bool false\r\n");
      EXPECT_EQ(WriteValue(true), "bool true\r\n");
      EXPECT_EQ(WriteValue(std::string("hi there")), "std::string \"hi there\"\r\n");
      EXPECT_EQ(WriteValue(std::string()), "std::string \"\"\r\n");
      // A vector gives its count ahead of the block, and each element repeats its own type.
      EXPECT_EQ(WriteValue(std::vector<int>{3, -1}),
                "std::vector<int> count = 2\r\n{\r\n  int 3\r\n  int -1\r\n}\r\n");
      EXPECT_EQ(WriteValue(Vec3(1, 2, 3)), "Vec3\r\n{\r\n  x_ float 1.000000\r\n  y_ float 2.000000\r\n  z_ float 3.000000\r\n}\r\n");
      // An enum is written as the quoted name of its value, not as a number.
      EXPECT_EQ(WriteValue(EComponent::Sprite), "EComponent \"Sprite\"\r\n");
    }

    TEST_F(SerializerTest, BasicValuesReadBack)
    {
      // The inputs in this test end in "\n", in "\r\n" or in nothing, and all of them have to be
      // accepted.
      EXPECT_EQ(ReadValue<int>("int -42\n"), -42);
      EXPECT_EQ(ReadValue<unsigned>("unsignedint 7\r\n"), 7u);
      EXPECT_FLOAT_EQ(ReadValue<float>("float 1.5"), 1.5f);
      EXPECT_TRUE(ReadValue<bool>("bool true\r\n"));
      // Only the lower-case word counts as true. The variable starts as true, so the false must
      // have come from the reader.
      EXPECT_FALSE(ReadValue<bool>("bool TRUE\r\n", true));
      EXPECT_FALSE(ReadValue<bool>("bool false\r\n", true));
      EXPECT_EQ(ReadValue<EComponent>("EComponent \"Camera\"\r\n"), EComponent::Camera);
      // Members are matched by name here: z_ comes before x_, and y_, which the text leaves out,
      // stays at 0.
      Vec3 v = ReadValue<Vec3>("Vec3\n{\n z_ float 3\n x_ float 1\n}\n");
      EXPECT_FLOAT_EQ(v.x, 1.0f);
      EXPECT_FLOAT_EQ(v.y, 0.0f);
      EXPECT_FLOAT_EQ(v.z, 3.0f);
    }

    TEST_F(SerializerTest, StringsOfAnyLengthAndWithQuotesRoundTrip)
    {
      // Quotes and backslashes only survive if the writer escapes them. The text ending in a
      // backslash is the sharpest case: written bare, that backslash would stand right before the
      // closing quote and could be taken as escaping it.
      const std::string cases[] = {"", "plain", std::string(1000, 'x'), "say \"hi\"", "back\\slash\\", "a\\\"b"};
      for (const std::string &text : cases)
        EXPECT_EQ(ReadValue<std::string>(WriteValue(text)), text) << text;
      // A file without escapes reads as it always did.
      EXPECT_EQ(ReadValue<std::string>("std::string \"content\\data\"\r\n"), "content\\data");
    }

    TEST_F(SerializerTest, IntVectorHasExactlyTheStoredCount)
    {
      // Five old elements, so a reader that appended to the vector or only overwrote its front
      // would be caught. Reading {1, 2} has to leave two elements, and reading an empty vector has
      // to leave none. The last check grows a vector from empty instead.
      std::vector<int> start{9, 9, 9, 9, 9};
      EXPECT_EQ(ReadValue(WriteValue(std::vector<int>{1, 2}), start), (std::vector<int>{1, 2}));
      EXPECT_EQ(ReadValue(WriteValue(std::vector<int>{}), start), std::vector<int>{});
      EXPECT_EQ(ReadValue(WriteValue(std::vector<int>{4, 5, 6}), std::vector<int>{}), (std::vector<int>{4, 5, 6}));
    }

    TEST_F(SerializerTest, ExampleObjectBlockIsByteExact)
    {
      GameObject *object = m_space->CreateEmptyObject();
      object->m_name = "KillBoxBig";
      object->m_archetype = "KillBoxBig";
      auto *transform = Attach<Transform>(object, EComponent::Transform);
      transform->SetTranslation(Vec3(10.0f, -4.5f, 0.0f));
      object = m_space->GetObject(object->m_self);
      std::string bytes = m_text.Write(
        [&](File &file) { GET_TYPE(GameObject)->Serialize(&file, Variable(GET_TYPE(GameObject), object)); });
      // Crlf lets the expected text use plain "\n". The test sets no scale, so 1, 1, 0 is what a
      // newly attached Transform holds.
      EXPECT_EQ(bytes, Crlf("GameObject\n"
                            "{\n"
                            "  name std::string \"KillBoxBig\"\n"
                            "  archetype std::string \"KillBoxBig\"\n"
                            "  Transform\n"
                            "  {\n"
                            "    Translation Vec3\n"
                            "    {\n"
                            "      x_ float 10.000000\n"
                            "      y_ float -4.500000\n"
                            "      z_ float 0.000000\n"
                            "    }\n"
                            "    Rotation float 0.000000\n"
                            "    Scale Vec3\n"
                            "    {\n"
                            "      x_ float 1.000000\n"
                            "      y_ float 1.000000\n"
                            "      z_ float 0.000000\n"
                            "    }\n"
                            "  }\n"
                            "}\n"));
    }

    // One object text and what has to be left of it after reading. The expected x counts only if
    // there is a Transform, and the expected text and value only if there is a NamedComponent.
    struct ToleranceCase
    {
      const char *label;
      const char *text;
      const char *name;
      const char *archetype;
      bool hasTransform;
      float x;
      bool hasNamed;
      const char *namedText;
      int namedValue;
    };

    class ObjectTolerance : public SerializerTest, public testing::WithParamInterface<ToleranceCase>
    {
    };

    TEST_P(ObjectTolerance, ReadsWhatItCanAndGoesOn)
    {
      const ToleranceCase &c = GetParam();
      GameObject *object = ReadObject(c.text);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->m_name, c.name);
      EXPECT_EQ(object->m_archetype, c.archetype);
      auto *transform = object->GetComponent<Transform>(EComponent::Transform);
      // Compared both ways, so a component that appears without being in the text fails just like
      // one that is missing.
      EXPECT_EQ(transform != nullptr, c.hasTransform);
      if (transform)
      {
        EXPECT_FLOAT_EQ(transform->GetTranslation().x, c.x);
      }
      auto *named = object->GetComponent<NamedComponent>(EComponent::Sprite);
      EXPECT_EQ(named != nullptr, c.hasNamed);
      if (named)
      {
        EXPECT_EQ(named->m_text, c.namedText);
        EXPECT_EQ(named->m_value, c.namedValue);
      }
      // Holds for the truncated cases too, where the closing braces never arrive.
      EXPECT_EQ(g_Serializer.m_depth, 0);
    }

    const char *const s_transform = " Transform { Translation Vec3 { x_ float 2 y_ float 0 z_ float 0 } Rotation float 0 "
                                    "Scale Vec3 { x_ float 1 y_ float 1 z_ float 0 } }\n";

    // Skipping an unknown name has to cover its whole value. If the braces of the m_gone Vec3 were
    // not skipped as a pair, its closing brace would end the Sprite and "kept" would be lost.
    // Gadget nests a block in the same way. In the first truncated case the text stops before the
    // number, so the component exists with the value 0, and a string that is cut off keeps the
    // part that was there, "Nam".
    INSTANTIATE_TEST_SUITE_P(
      Cases, ObjectTolerance,
      testing::Values(
        ToleranceCase{"shuffled", "GameObject\n{\n archetype std::string \"A\"\n name std::string \"N\"\n Sprite\n {\n"
                                  "  m_value int 5\n  m_text std::string \"t\"\n }\n}\n",
                      "N", "A", false, 0, true, "t", 5},
        ToleranceCase{"no archetype keeps first component",
                      "GameObject\r\n{\r\n  name std::string \"N\"\r\n  Sprite\r\n  {\r\n    m_text std::string \"x\"\r\n"
                      "    m_value int 1\r\n  }\r\n}\r\n",
                      "N", "", false, 0, true, "x", 1},
        ToleranceCase{"unknown scalar member",
                      "GameObject { name std::string \"N\" archetype std::string \"\" Sprite { m_gone float 3.0 "
                      "m_value int 8 } }",
                      "N", "", false, 0, true, "", 8},
        ToleranceCase{"unknown block member",
                      "GameObject { name std::string \"N\" archetype std::string \"\" Sprite { m_gone Vec3 { x_ float 1 "
                      "y_ float 2 z_ float 3 } m_text std::string \"kept\" } }",
                      "N", "", false, 0, true, "kept", 0},
        ToleranceCase{"unknown component is skipped, the next is read",
                      "GameObject { name std::string \"N\" archetype std::string \"\" Gadget { a int 1 b Vec3 { x_ float 1 } "
                      "} Sprite { m_value int 4 } }",
                      "N", "", false, 0, true, "", 4},
        ToleranceCase{"truncated", "GameObject\n{\n  name std::string \"N\"\n  Sprite\n  {\n    m_value int", "N", "", false,
                      0, true, "", 0},
        ToleranceCase{"truncated in a string", "GameObject { name std::string \"Nam", "Nam", "", false, 0, false, "", 0}),
      [](const testing::TestParamInfo<ToleranceCase> &info) {
        // Test names may hold only letters, digits and underscores, so "unknown scalar member"
        // becomes unknown_scalar_member. Labels that differ only in punctuation would end up with
        // the same name. The cast is needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char *p = info.param.label; *p; ++p)
          name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
      });

    TEST_F(SerializerTest, BadNumbersAreReportedAndReadingGoesOn)
    {
      struct Case
      {
        const char *word;
        int value;
        bool reported;
      };
      // A sign is allowed. Leading digits are kept but still reported, so "12abc" gives 12, while
      // a word without any gives 0. 99999999999 is beyond the int maximum of 2147483647 and gives
      // 0, not the nearest limit.
      const Case cases[] = {
        {"+7", 7, false}, {"-3", -3, false}, {"abc", 0, true}, {"12abc", 12, true}, {"99999999999", 0, true},
      };
      for (const Case &c : cases)
      {
        SCOPED_TRACE(c.word);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The member after the number shows that the reader took exactly one word for the bad
        // value and found its place again.
        GameObject *object = ReadObject(std::string("GameObject { name std::string \"N\" archetype std::string \"\" "
                                                    "Sprite { m_value int ") +
                                        c.word + " m_text std::string \"after\" } }");
        std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        auto *named = object->GetComponent<NamedComponent>(EComponent::Sprite);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->m_value, c.value);
        EXPECT_EQ(named->m_text, "after");
        // Also fails when a good number such as "+7" is reported.
        EXPECT_EQ(log.find("Bad int value") != std::string::npos, c.reported) << log;
      }
      // Too large for a float. The variable starts at 4, so the 0 shows that the reader replaced
      // it and did not leave it alone.
      EXPECT_FLOAT_EQ(ReadValue<float>("float 1e99999", 4.0f), 0.0f);
      EXPECT_FLOAT_EQ(ReadValue<float>("float +2.5"), 2.5f);
    }

    TEST_F(SerializerTest, TransformValuesAreTakenByPosition)
    {
      // The names inside the block are deliberately in the wrong order. The first value, labelled
      // Scale, lands in the translation, so its x is 5. The second is the rotation, 2. The third,
      // labelled Translation, lands in the scale, so its y is 3.
      GameObject *object = ReadObject(std::string("GameObject { name std::string \"T\" archetype std::string \"\"") +
                                      " Transform { Scale Vec3 { x_ float 5 } Rotation float 2 Translation Vec3 { y_ float 3 } } }");
      auto *transform = object->GetComponent<Transform>(EComponent::Transform);
      ASSERT_NE(transform, nullptr);
      EXPECT_FLOAT_EQ(transform->GetTranslation().x, 5.0f);
      EXPECT_FLOAT_EQ(transform->GetRotation(), 2.0f);
      EXPECT_FLOAT_EQ(transform->GetScale().y, 3.0f);
      (void)s_transform;
    }

    TEST_F(SerializerTest, RandomBytesNeverCrash)
    {
      // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
      std::mt19937 random(1234);
      for (int round = 0; round < 50; ++round)
      {
        // Lengths run from 0 to 399, so an empty file can come up as well.
        std::string bytes(static_cast<std::size_t>(random() % 400), '\0');
        for (char &c : bytes)
          c = static_cast<char>(random() % 256);
        // Odd rounds start with a proper object opening, so the random bytes reach the code that
        // reads members and components instead of failing at the first word.
        if (round % 2)
          bytes = "GameObject { " + bytes;
        ReadObject(bytes);
        // Random text may stop inside a block, so the depth is not checked but put back, which
        // also covers whatever runs after the last round.
        g_Serializer.m_depth = 0;
      }
    }

    TEST_F(SerializerTest, HandleLeadingBackToAnOpenObjectIsNotFollowed)
    {
      GameObject *object = m_space->CreateEmptyObject();
      object->m_name = "Loop";
      auto *tick = Attach<TickComponent>(object, EComponent::Camera);
      // The object watches itself. A writer that followed the handle would write the object inside
      // itself without end.
      tick->m_watch = object->m_self;
      TypeInfo *tickType = GET_TYPE(TickComponent);
      // Type information outlives a single test, so the member is added only if it is not
      // registered yet.
      if (!tickType->GetMember("m_watch"))
        tickType->AddMember(GET_TYPE(Handle), "m_watch", OffsetOf(&TickComponent::m_watch), false, false, nullptr,
                            Function(), Function());
      object = m_space->GetObject(object->m_self);
      std::string bytes = m_text.Write(
        [&](File &file) { GET_TYPE(GameObject)->Serialize(&file, Variable(GET_TYPE(GameObject), object)); });
      // The member's name is still written, but with nothing after it except the space and the
      // line end.
      EXPECT_NE(bytes.find("m_watch \r\n"), std::string::npos) << bytes;
      // The search starts at 1 to pass over the "GameObject" that opens the text. Another one
      // would be the object written a second time.
      EXPECT_EQ(bytes.find("GameObject", 1), std::string::npos);
    }
  }
}
