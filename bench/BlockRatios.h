// The ratios of blocks of frames (or calls) timed in turn, ours and a peer's
// one right after the other, and what they come to: the median, and its
// spread as the middle half of the blocks and the lowest and highest. A load
// that moves while the blocks run stretches both sides of a block alike, so
// the median holds where a ratio of two figures taken apart in time does not.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace BenchPeer
{
  class BlockRatios
  {
  public:
    // A block whose either side was not measured gives no ratio.
    void Add(double ours, double peer)
    {
      if (ours > 0.0 && peer > 0.0 && std::isfinite(ours / peer))
        m_ratios.push_back(ours / peer);
    }

    size_t Count() const { return m_ratios.size(); }
    const std::vector<double> &Ratios() const { return m_ratios; }

    // The q-quantile (0 to 1) between the two nearest blocks' ratios, as a
    // spreadsheet's QUARTILE.INC has it; 0 when there is none.
    double Quantile(double q) const
    {
      if (m_ratios.empty())
        return 0.0;
      std::vector<double> sorted = m_ratios;
      std::sort(sorted.begin(), sorted.end());
      const double at = std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
      const size_t below = static_cast<size_t>(std::floor(at));
      const size_t above = std::min(below + 1, sorted.size() - 1);
      return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
    }

    double Median() const { return Quantile(0.5); }
    double Lowest() const { return Quantile(0.0); }
    double Highest() const { return Quantile(1.0); }

    // "median 0.93 (middle half 0.90 to 0.97, 20 blocks 0.85 to 1.02)"
    std::string Text() const
    {
      if (m_ratios.empty())
        return "no block measured";
      char text[128];
      std::snprintf(text, sizeof text, "median %.2f (middle half %.2f to %.2f, %zu blocks %.2f to %.2f)", Median(),
                    Quantile(0.25), Quantile(0.75), Count(), Lowest(), Highest());
      return text;
    }

  private:
    std::vector<double> m_ratios;
  };
}
