/*
 * Turns a list of bounds within a target into rectangles that cover them without overlapping.
 * Build marks the touched tiles of a kTile grid, joins them into runs per row and stacks equal
 * runs; above kMaxRects it falls back to one bounding box. m_whole tells whether the result is the
 * entire target.
 */
#include "renderer/LayerRegion.h"

#include <algorithm>

namespace DirectVantor
{
  void LayerRegion::Whole(int width, int height)
  {
    m_rects.clear();
    m_whole = width > 0 && height > 0;
    if (m_whole)
      m_rects.push_back({0, 0, width, height});
  }

  void LayerRegion::Build(const std::vector<Platform::Rect> &bounds, int width, int height)
  {
    m_rects.clear();
    m_whole = false;
    if (width <= 0 || height <= 0)
      return;
    // Rounds up so that a partial tile at the edge counts: with a kTile of 32, a width of 100
    // gives 131 / 32 = 4 columns.
    const int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    m_tiles.assign(static_cast<size_t>(columns) * rows, 0);
    bool any = false;
    for (const Platform::Rect &b : bounds)
    {
      const int left = std::max(b.left, 0), top = std::max(b.top, 0);
      const int right = std::min(b.right, width), bottom = std::min(b.bottom, height);
      if (right <= left || bottom <= top)
        continue;  // wholly outside the target
      any = true;
      // right and bottom are exclusive, hence the - 1: with a kTile of 32, right = 64 ends in tile
      // 1, not 2.
      for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row)
        std::fill_n(&m_tiles[static_cast<size_t>(row) * columns + left / kTile], (right - 1) / kTile - left / kTile + 1,
                    uint8_t{1});
    }
    if (!any)
      return;

    // Runs of covered tiles per row; a run the row above had too grows down.
    std::vector<Platform::Rect> open, next;
    // Starts inside out, so the first closed rectangle sets all four edges.
    Platform::Rect box{width, height, 0, 0};
    auto close = [&](const Platform::Rect &tiles) {
      const Platform::Rect pixels{tiles.left * kTile, tiles.top * kTile, std::min(tiles.right * kTile, width),
                                  std::min(tiles.bottom * kTile, height)};
      m_rects.push_back(pixels);
      box = {std::min(box.left, pixels.left), std::min(box.top, pixels.top), std::max(box.right, pixels.right),
             std::max(box.bottom, pixels.bottom)};
    };
    // The extra pass at row == rows finds no runs and so closes the rectangles that reach the last
    // row.
    for (int row = 0; row <= rows; ++row)
    {
      next.clear();
      for (int column = 0; row < rows && column < columns;)
      {
        if (!m_tiles[static_cast<size_t>(row) * columns + column])
        {
          ++column;
          continue;
        }
        int end = column;
        while (end < columns && m_tiles[static_cast<size_t>(row) * columns + end])
          ++end;
        // Both ends must match. If rows 0 and 1 cover columns 0 to 2 and row 2 just column 0, the
        // result is tiles {0, 0, 3, 2} and {0, 2, 1, 3}.
        auto same = std::find_if(open.begin(), open.end(), [&](const Platform::Rect &r) {
          return r.left == column && r.right == end && r.bottom == row;
        });
        if (same != open.end())
        {
          next.push_back(*same);
          next.back().bottom = row + 1;
          open.erase(same);
        }
        else
          next.push_back({column, row, end, row + 1});
        column = end;
      }
      for (const Platform::Rect &r : open)
        close(r);
      open.swap(next);
    }
    if (m_rects.size() > kMaxRects)
    {
      m_rects.clear();
      m_rects.push_back(box);
    }
    // A fully covered target has the same run in each row and so comes out as one rectangle, which
    // is why the size test misses no such case.
    m_whole = m_rects.size() == 1 && box.left == 0 && box.top == 0 && box.right == width && box.bottom == height;
  }

  const std::vector<Platform::Rect> &LayerRegion::Moved(int dx, int dy)
  {
    // The returned list is a member that the next call overwrites. m_rects stays as it was, and
    // the shifted copies are not clipped to the target.
    m_moved = m_rects;
    for (Platform::Rect &r : m_moved)
    {
      r.left += dx;
      r.right += dx;
      r.top += dy;
      r.bottom += dy;
    }
    return m_moved;
  }
}
