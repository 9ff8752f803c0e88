#pragma once

#include <cstdint>

namespace Platform
{
  // Counts the fragments every draw between Begin and End writes (those that
  // pass the depth test; clears are not draws), for benchmarks that hold a
  // frame's fill against a peer's. One counter may be open at a time. Needs
  // the device's context current; without a context it counts nothing.
  class FragmentCounter
  {
  public:
    FragmentCounter() = default;
    ~FragmentCounter();
    FragmentCounter(const FragmentCounter &) = delete;
    FragmentCounter &operator=(const FragmentCounter &) = delete;

    void Begin();
    // Waits for the draws counted, then answers their fragments.
    uint64_t End();

  private:
    uint32_t m_query = 0;
    bool m_open = false;
  };

  // Colour pixels every clear has cleared since the start (a clear of a
  // whole W x H target counts W x H), for the same benchmarks.
  uint64_t ClearedPixels();

  namespace GpuInternal
  {
    void CountClearedPixels(uint64_t pixels);
  }
}
