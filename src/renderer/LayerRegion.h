#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace DirectVantor
{
  // Where a lit layer's sprites can draw, as a few rectangles of whole tiles
  // that do not overlap. Outside them its target stays clear, so its light
  // and composite passes need cover no more: under a software rasteriser a
  // full-screen pass costs milliseconds, and most layers cover little.
  class LayerRegion
  {
  public:
    static constexpr int kTile = 32;
    // Beyond this many rectangles the region is their bounding rectangle.
    static constexpr size_t kMaxRects = 128;

    // From the pixel bounds of the sprites, in a target of the given size.
    void Build(const std::vector<Platform::Rect> &bounds, int width, int height);
    // The whole target.
    void Whole(int width, int height);

    const std::vector<Platform::Rect> &Rects() const { return m_rects; }
    bool Empty() const { return m_rects.empty(); }
    bool IsWhole() const { return m_whole; }
    // The rectangles moved by an offset, for the picture the target is laid on.
    const std::vector<Platform::Rect> &Moved(int dx, int dy);

  private:
    std::vector<Platform::Rect> m_rects;
    std::vector<Platform::Rect> m_moved;
    std::vector<uint8_t> m_tiles;
    bool m_whole = false;
  };
}
