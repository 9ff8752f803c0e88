#pragma once

#include <cstdint>
#include <vector>

namespace VantorFizz
{
  struct PhysicsBody;

  // Finds the pairs of bodies whose bounds touch, by sort and sweep along x,
  // and hands them out as (i, j) with i < j in pool order, sorted the way a
  // walk over every pair would meet them. A pair it leaves out cannot touch,
  // so the contacts found from its pairs are exactly the contacts of the full
  // walk, in the same order.
  class BroadPhase
  {
  public:
    struct Pair
    {
      std::uint32_t m_first;
      std::uint32_t m_second;
    };

    // `bodies` is the pool's contiguous array of `count` bodies.
    void FindPairs(const PhysicsBody *bodies, std::uint32_t count, std::vector<Pair> &pairs);

  private:
    struct Bounds
    {
      float m_minX, m_minY, m_maxX, m_maxY;
    };

    // False when the body's contact region has no finite bound (a degenerate
    // box, a non-finite position or size): such a body is paired with all.
    static bool ComputeBounds(const PhysicsBody &body, Bounds &bounds);
    void SortByMinX();
    void EmitInPoolOrder(std::uint32_t count, std::vector<Pair> &pairs);

    std::vector<Bounds> m_bounds;       // per pool slot
    std::vector<std::uint32_t> m_order; // bounded bodies by min x; kept between steps
    std::vector<std::uint32_t> m_unbounded;
    std::vector<Pair> m_found;
    std::vector<std::uint32_t> m_bucketStart;
    std::vector<std::uint32_t> m_bucketed;
  };
}
