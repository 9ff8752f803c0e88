/*
 * Checks the screenshot comparison against the committed reference pictures and the block
 * averaging beneath it. Each reference is loaded, compared with itself and then with four broken
 * pictures made in memory, and the resulting likeness is judged by Verdict. Shrink gets a tiny
 * picture whose block means can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "e2e/Pictures.h"

using namespace Framework::EndToEnd;

namespace
{
  Picture Uniform(std::uint8_t r, std::uint8_t g, std::uint8_t b)
  {
    Picture picture;
    picture.width = REFERENCE_WIDTH;
    picture.height = REFERENCE_HEIGHT;
    for (int i = 0; i < REFERENCE_WIDTH * REFERENCE_HEIGHT; ++i)
      picture.rgba.insert(picture.rgba.end(), {r, g, b, 255});
    return picture;
  }

  // The picture with its halves swapped: everything drawn, in the wrong place.
  Picture Swapped(const Picture &picture)
  {
    // Each pixel comes from half the width and height away, wrapping round: at 128x72, (0, 0)
    // takes (64, 36). Brightness spread and coverage stay the same, so only the position-dependent
    // figures can fail it.
    Picture out = picture;
    const int half = picture.height / 2;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        for (int c = 0; c < 4; ++c)
          out.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + c] =
            picture.rgba[(static_cast<size_t>((y + half) % picture.height) * picture.width + (x + picture.width / 2) % picture.width) * 4 + c];
    return out;
  }
}

// The tolerance lets the same screen through and stops a black, a white, a
// grey or a scrambled one, for every committed reference.
TEST(Pictures, EachReferencePassesItselfAndStopsBrokenScreens)
{
  for (const char *name : {"lobby", "slots", "arena", "results", "editor"})
  {
    SCOPED_TRACE(name);
    Picture reference;
    // A failed ASSERT leaves the whole test, so the references after it are not tried.
    ASSERT_TRUE(LoadPicture(ReferencePath(name), reference));
    ASSERT_EQ(reference.width, REFERENCE_WIDTH);
    ASSERT_EQ(reference.height, REFERENCE_HEIGHT);
    EXPECT_EQ(Verdict(Compare(reference, reference)), "");
    for (const Picture &broken : {Uniform(0, 0, 0), Uniform(255, 255, 255), Uniform(128, 128, 128), Swapped(reference)})
    {
      Likeness likeness = Compare(broken, reference);
      std::printf("%s, broken: %s\n", name, Describe(likeness).c_str());
      EXPECT_NE(Verdict(likeness), "") << Describe(likeness);
    }
  }
}

TEST(Pictures, ShrinkingAveragesEachBlock)
{
  Picture picture;
  picture.width = 4;
  picture.height = 2;
  picture.rgba = {0, 0, 0, 255, 255, 255, 255, 255, 10, 20, 30, 255, 30, 40, 50, 255,
                  0, 0, 0, 255, 255, 255, 255, 255, 10, 20, 30, 255, 30, 40, 50, 255};
  Picture small = Shrink(picture, 2, 1);
  ASSERT_EQ(small.rgba.size(), 8u);
  // The left block's red values 0, 255, 0, 255 average 127.5, which must round up to 128.
  EXPECT_EQ(small.rgba[0], 128);
  EXPECT_EQ(small.rgba[4], 20);
  EXPECT_EQ(small.rgba[5], 30);
  EXPECT_EQ(small.rgba[6], 40);
}
