#include <gtest/gtest.h>

#include <sstream>

#include "renderer/Atlas.h"
#include "renderer/Utf8.h"

using DirectVantor::Atlas;
using DirectVantor::ParseAtlas;

namespace
{
  Atlas Parse(const std::string &text, bool expectOk = true)
  {
    std::istringstream in(text);
    Atlas atlas;
    std::string error;
    EXPECT_EQ(ParseAtlas(in, atlas, error), expectOk) << error;
    return atlas;
  }

  const char *const kExample = "ninja.png\n"
                               "(any line)\n"
                               "entity: ninja\n"
                               "sequence: idle\n"
                               "frame size: 128, 128\n"
                               "{\n"
                               "  frame0 {\n"
                               "    min: 0, 0\n"
                               "    max: 0.25, 0.5\n"
                               "  }\n"
                               "  frame1 {\n"
                               "    min: 0.25, 0\n"
                               "    max: 0.5, 0.5\n"
                               "  }\n"
                               "}\n";
}

TEST(AtlasFile, ExampleGivesOneRectanglePerInnerBlock)
{
  const Atlas atlas = Parse(kExample);
  EXPECT_EQ(atlas.textureName, "ninja.png");
  const auto &sequence = atlas.entities.at("ninja").at("idle");
  EXPECT_EQ(sequence.frameWidth, 128.0f);
  EXPECT_EQ(sequence.frameHeight, 128.0f);
  ASSERT_EQ(sequence.frames.size(), 2u);
  EXPECT_EQ(sequence.frames[0].u1, 0.25f);
  EXPECT_EQ(sequence.frames[0].v1, 0.5f);
  EXPECT_EQ(sequence.frames[1].u0, 0.25f);
  EXPECT_EQ(sequence.frames[1].u1, 0.5f);
}

TEST(AtlasFile, CarriageReturnsAreWhiteSpace)
{
  std::string crlf;
  for (const char *c = kExample; *c; ++c)
    crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  const Atlas atlas = Parse(crlf);
  EXPECT_EQ(atlas.textureName, "ninja.png");
  EXPECT_EQ(atlas.entities.at("ninja").at("idle").frames.size(), 2u);
}

TEST(AtlasFile, SequencesAndEntities)
{
  const Atlas atlas = Parse("sheet.png\nx\n"
                            "entity: a\n"
                            "sequence: run\n{\n f {\n  min: 0, 0\n  max: 1, 1\n }\n}\n"
                            "sequence: jump\nframe size: 32, 16\n{\n min: 0.5, 0.5\n max: 1, 1\n}\n"
                            "sequence: run\n{\n min: 0.1, 0.2\n max: 0.3, 0.4\n}\n"
                            "entity: b\n"
                            "sequence: run\nignored line\nframe size: x, y\n{\n}\n");
  const auto &a = atlas.entities.at("a");
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.at("run").frameWidth, 0.0f) << "no frame size line keeps (0, 0)";
  EXPECT_EQ(a.at("run").frames.size(), 2u) << "a repeated name appends its frames";
  EXPECT_EQ(a.at("run").frames[1].v1, 0.4f);
  EXPECT_EQ(a.at("jump").frameWidth, 32.0f);
  EXPECT_EQ(a.at("jump").frameHeight, 16.0f);
  const auto &b = atlas.entities.at("b").at("run");
  EXPECT_EQ(b.frameWidth, 0.0f) << "a number field that is not a number reads 0";
  EXPECT_TRUE(b.frames.empty());
}

TEST(AtlasFile, MalformedFilesAreRefusedWhole)
{
  const char *const cases[] = {
    "",
    "\nsecond\n",
    "sheet.png\nx\nsequence: run\n{\n}\n",
    "sheet.png\nx\nentity: a\nsequence: run\n{\n min: 0, 0\n max: 1, 1\n",
    "sheet.png\nx\nentity: a\nsequence: run\n{\n min: 0, 0",
    "sheet.png\nx\nentity: a\nsequence: run\nframe size: 1, 1\n",
  };
  for (const char *text : cases)
  {
    SCOPED_TRACE(text);
    const Atlas atlas = Parse(text, false);
    EXPECT_TRUE(atlas.entities.empty());
  }
}

TEST(Utf8Text, DecodesAndReplacesBadSequences)
{
  struct Case
  {
    const char *text;
    std::u32string expected;
  };
  const Case cases[] = {
    {"abc", U"abc"},
    {"caf\xC3\xA9", U"caf\u00E9"},
    {"\xE2\x82\xAC 5", U"\u20AC 5"},
    {"\xF0\x9F\x98\x80", U"\U0001F600"},
    {"a\x80z", U"a\uFFFDz"},             // stray continuation byte
    {"\xC3", U"\uFFFD"},                 // cut off
    {"\xC0\xAF", U"\uFFFD\uFFFD"},       // overlong
    {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
    {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const Case &c : cases)
    EXPECT_EQ(DirectVantor::DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(AtlasFile, LinesItCannotReadAreNamedWithTheirLineAndTheRestIsRead)
{
  struct Case
  {
    const char *label;
    std::string text;
    // The start of what is reported; empty when nothing is skipped.
    std::string skipped;
    std::size_t frames;
  };
  const std::string head = "ninja.png\n(any line)\nentity: ninja\nsequence: idle\n";
  const std::string frame = "  frame0 {\n    min: 0, 0\n    max: 0.25, 0.5\n  }\n";
  const Case cases[] = {
      {"clean", kExample, "", 2},
      {"stray line between sequences", head + "frame size: 1, 1\n{\n" + frame + "}\nrubbish\n",
       "a line that is no entity and no sequence (line 12)", 1},
      {"frame size of words", head + "frame size: wide, tall\n{\n" + frame + "}\n",
       "a frame size that is not two numbers (line 5)", 1},
      {"line before the frame block", head + "frame size: 1, 1\nrubbish\n{\n" + frame + "}\n",
       "a line before a sequence's frame block (line 6)", 1},
      {"corner of words", head + "{\n  frame0 {\n    min: a, b\n    max: 0.25, 0.5\n  }\n}\n",
       "a frame corner that is not two numbers (line 7)", 1},
      {"corner with one number", head + "{\n  frame0 {\n    min: 0, 0\n    max: 0.25\n  }\n}\n",
       "a frame corner that is not two numbers (line 8)", 1},
      {"line in a frame block", head + "{\n  frame0 {\n    rubbish\n    min: 0, 0\n    max: 1, 1\n  }\n}\n",
       "a line in a frame block that is no corner (line 7)", 1},
      {"blank lines", head + "\nframe size: 1, 1\n   \n{\n\n" + frame + "}\n\n", "", 1},
  };
  for (const Case &c : cases)
  {
    std::istringstream in(c.text);
    Atlas atlas;
    std::string error;
    std::string skipped;
    EXPECT_TRUE(ParseAtlas(in, atlas, error, &skipped)) << c.label << ": " << error;
    EXPECT_EQ(skipped, c.skipped) << c.label;
    EXPECT_EQ(atlas.entities["ninja"]["idle"].frames.size(), c.frames) << c.label;
  }
}
