// What the frame benchmarks make of blocks timed in turn (bench/BlockRatios.h):
// the median of the blocks' ratios and its spread, whatever order the blocks
// came in, and no ratio from a block whose side was not measured.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../bench/BlockRatios.h"

namespace RendererTest
{
  namespace
  {
    struct RatiosCase
    {
      const char *name;
      std::vector<std::pair<double, double>> blocks;  // ours, the peer's
      size_t count;
      double lowest, quarter, median, threeQuarters, highest;
    };

    const RatiosCase kCases[] = {
      {"one block", {{3.0, 2.0}}, 1, 1.5, 1.5, 1.5, 1.5, 1.5},
      {"odd, out of order", {{5.0, 1.0}, {1.0, 1.0}, {3.0, 1.0}, {2.0, 1.0}, {4.0, 1.0}}, 5, 1.0, 2.0, 3.0, 4.0, 5.0},
      {"even, between the middle two", {{4.0, 1.0}, {1.0, 1.0}, {3.0, 1.0}, {2.0, 1.0}}, 4, 1.0, 1.75, 2.5, 3.25,
       4.0},
      {"an unmeasured side gives no ratio", {{2.0, 1.0}, {-1.0, 1.0}, {1.0, -1.0}, {4.0, 0.0}, {6.0, 2.0}}, 2, 2.0,
       2.25, 2.5, 2.75, 3.0},
    };
  }

  TEST(BlockRatiosTable, TheMedianAndItsSpreadComeFromTheBlocksSorted)
  {
    for (const RatiosCase &c : kCases)
    {
      SCOPED_TRACE(c.name);
      BenchPeer::BlockRatios ratios;
      for (const auto &[ours, peer] : c.blocks)
        ratios.Add(ours, peer);
      EXPECT_EQ(ratios.Count(), c.count);
      EXPECT_DOUBLE_EQ(ratios.Lowest(), c.lowest);
      EXPECT_DOUBLE_EQ(ratios.Quantile(0.25), c.quarter);
      EXPECT_DOUBLE_EQ(ratios.Median(), c.median);
      EXPECT_DOUBLE_EQ(ratios.Quantile(0.75), c.threeQuarters);
      EXPECT_DOUBLE_EQ(ratios.Highest(), c.highest);
      // The printed line gives the same figures.
      char median[32];
      std::snprintf(median, sizeof median, "median %.2f", c.median);
      EXPECT_EQ(ratios.Text().rfind(median, 0), 0u) << ratios.Text();
      EXPECT_NE(ratios.Text().find(std::to_string(c.count) + " blocks"), std::string::npos) << ratios.Text();
    }
  }

  TEST(BlockRatiosTable, NoBlockGivesNoFigure)
  {
    BenchPeer::BlockRatios ratios;
    EXPECT_EQ(ratios.Count(), 0u);
    EXPECT_DOUBLE_EQ(ratios.Median(), 0.0);
    EXPECT_EQ(ratios.Text(), "no block measured");
  }
}
