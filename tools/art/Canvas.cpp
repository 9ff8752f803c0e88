/*
 * Draws anti-aliased shapes, block text and other canvases into an RGBA byte buffer. Each shape
 * works out how much of a pixel it covers and passes that to Blend, which mixes the colour in and
 * drops pixels outside the canvas. Curved shapes and lines get coverage from a signed distance,
 * rectangles from exact area and polygons from sample points, while outlines, gradients and text
 * are built from rectangles. Fill is the exception: it overwrites the buffer without blending.
 * Pixel (x, y) spans x to x + 1 and y to y + 1, so its centre lies at + 0.5.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Art
{
  namespace
  {
    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    // Distance from p to the segment a-b.
    float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
    {
      const float dx = bx - ax, dy = by - ay;
      const float length2 = dx * dx + dy * dy;
      // t is the position of p's projection along the segment, clamped to its ends. From (0, 0) to
      // (10, 0), the point (12, 0) gives 1.2, clamped to 1, so the distance is 2. A segment of no
      // length uses t = 0 and measures to a, which avoids dividing by zero.
      float t = length2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0f;
      t = Clamp01(t);
      const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
      return std::sqrt(ex * ex + ey * ey);
    }

    // Signed distance to a box of half size (hx, hy) with corners rounded by r.
    float RoundBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float r)
    {
      // q measures how far p lies beyond the box shrunk by r; the last subtraction grows it back
      // with round corners. For half size 10 and r = 2, a point 10 to the right of the centre
      // gives qx = 2, qy = -8 and distance 0, on the edge. The corner (10, 10) gives about 2.83 -
      // 2 = 0.83, outside. Within the shrunk box the min term supplies the negative depth.
      const float qx = std::fabs(px - cx) - (hx - r);
      const float qy = std::fabs(py - cy) - (hy - r);
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    }

    // The 5x7 block letters: seven rows of five columns, '#' is set.
    struct Glyph
    {
      char ch;
      const char *rows[7];
    };

    // Text reads columns 0 to 4 of all seven rows without a length check, so every row string
    // needs five characters. Letters are stored as capitals only, which FindGlyph relies on.
    const Glyph kGlyphs[] = {
      {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
      {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
      {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
      {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
      {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
      {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
      {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
      {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
      {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
      {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
      {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
      {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
      {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
      {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
      {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
      {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
      {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
      {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
      {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
      {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
      {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
      {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
      {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
      {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
      {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
      {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
      {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
      {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
      {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
      {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
      {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
      {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
      {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
      {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
      {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
      {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
      {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
      {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
      {'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
      {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
      {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
      {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##"}},
      {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
      {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
      {'#', {" # # ", " # # ", "#####", " # # ", "#####", " # # ", " # # "}},
      {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
      {'<', {"    #", "   # ", "  #  ", " #   ", "  #  ", "   # ", "    #"}},
      {'>', {"#    ", " #   ", "  #  ", "   # ", "  #  ", " #   ", "#    "}},
      {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    };

    // Returns null for a character without an entry, the space among them; Text then leaves a gap.
    const Glyph *FindGlyph(char ch)
    {
      if (ch >= 'a' && ch <= 'z')
        ch = static_cast<char>(ch - 'a' + 'A');
      for (const Glyph &glyph : kGlyphs)
        if (glyph.ch == ch)
          return &glyph;
      return nullptr;
    }
  }

  // The buffer size uses the clamped members, so m_width and m_height must stay declared before
  // m_pixels. A negative size becomes zero and gives an empty buffer.
  Canvas::Canvas(int width, int height, Color fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4u)
  {
    Fill(fill);
  }

  // Outside the canvas the answer is transparent black, so callers need no bounds check.
  Color Canvas::At(int x, int y) const
  {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
      return {0, 0, 0, 0};
    const std::uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4u];
    return {p[0], p[1], p[2], p[3]};
  }

  void Canvas::Fill(Color c)
  {
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4)
    {
      m_pixels[i] = c.r;
      m_pixels[i + 1] = c.g;
      m_pixels[i + 2] = c.b;
      m_pixels[i + 3] = c.a;
    }
  }

  // Source-over blending for straight alpha. Opaque white at coverage 0.5 over a transparent pixel
  // gives outA = 0.5, colour 255 * 0.5 / 0.5 = 255 and alpha 128, so the edge stays white instead
  // of turning grey. Coverage builds up in layers: two opaque shapes that each cover half of a
  // transparent pixel leave about 0.75, not 1.
  void Canvas::Blend(int x, int y, Color c, float coverage)
  {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
      return;
    const float sa = Clamp01(coverage) * (c.a / 255.0f);
    // Besides saving work, this keeps outA above zero for the division in channel.
    if (sa <= 0.0f)
      return;
    std::uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4u];
    const float da = p[3] / 255.0f;
    const float outA = sa + da * (1.0f - sa);
    auto channel = [&](std::uint8_t source, std::uint8_t dest) {
      // Both colours are weighted by their alpha, then divided by the combined alpha to return to
      // straight colour.
      const float value = (source * sa + dest * da * (1.0f - sa)) / outA;
      return static_cast<std::uint8_t>(std::lround(std::min(value, 255.0f)));
    };
    p[0] = channel(c.r, p[0]);
    p[1] = channel(c.g, p[1]);
    p[2] = channel(c.b, p[2]);
    p[3] = static_cast<std::uint8_t>(std::lround(outA * 255.0f));
  }

  // The shade changes over one pixel around the edge: a distance of -0.5 or less covers fully, 0
  // covers half and 0.5 or more covers nothing. The distance must therefore be in pixels and
  // negative inside.
  template <typename Distance>
  void Canvas::ShadeByDistance(float x0, float y0, float x1, float y1, Color c, Distance distance)
  {
    // The box grows by one pixel because the soft edge reaches half a pixel past the shape.
    // Clipping to the canvas leaves an empty loop when the shape lies wholly outside.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - 1.0f)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - 1.0f)));
    const int ix1 = std::min(m_width - 1, static_cast<int>(std::ceil(x1 + 1.0f)));
    const int iy1 = std::min(m_height - 1, static_cast<int>(std::ceil(y1 + 1.0f)));
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x)
      {
        const float d = distance(x + 0.5f, y + 0.5f);
        Blend(x, y, c, Clamp01(0.5f - d));
      }
  }

  void Canvas::Rect(float x, float y, float w, float h, Color c)
  {
    if (w <= 0.0f || h <= 0.0f)
      return;
    // Exact area coverage, so a rectangle on whole pixels has hard edges.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y)));
    // The end is exclusive: a right edge at exactly 10 makes 9 the last column, and one at 10.2
    // makes it 10.
    const int ix1 = std::min(m_width - 1, static_cast<int>(std::ceil(x + w)) - 1);
    const int iy1 = std::min(m_height - 1, static_cast<int>(std::ceil(y + h)) - 1);
    for (int py = iy0; py <= iy1; ++py)
    {
      // Height of the overlap between rectangle and pixel row; cx below is the same across. With x
      // = 1.5 and w = 2, columns 1, 2 and 3 get widths 0.5, 1 and 0.5.
      const float cy = std::min(y + h, py + 1.0f) - std::max(y, static_cast<float>(py));
      for (int px = ix0; px <= ix1; ++px)
      {
        const float cx = std::min(x + w, px + 1.0f) - std::max(x, static_cast<float>(px));
        Blend(px, py, c, cx * cy);
      }
    }
  }

  void Canvas::RectOutline(float x, float y, float w, float h, float thickness, Color c)
  {
    // Capped at half the shorter side, so a thick outline fills the rectangle instead of reaching
    // past it.
    const float t = std::min({thickness, w * 0.5f, h * 0.5f});
    if (t <= 0.0f)
      return;
    Rect(x, y, w, t, c);
    Rect(x, y + h - t, w, t, c);
    // The side bars leave out the strips already drawn at top and bottom. Blending the corners
    // twice would make them denser when the colour is translucent.
    Rect(x, y + t, t, h - 2.0f * t, c);
    Rect(x + w - t, y + t, t, h - 2.0f * t, c);
  }

  void Canvas::RoundRect(float x, float y, float w, float h, float radius, Color c)
  {
    if (w <= 0.0f || h <= 0.0f)
      return;
    // A radius above half the shorter side would make the inner box of RoundBoxDistance negative.
    // At the limit, the short ends become half circles.
    const float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    ShadeByDistance(x, y, x + w, y + h, c,
                    [&](float px, float py) { return RoundBoxDistance(px, py, cx, cy, w * 0.5f, h * 0.5f, r); });
  }

  void Canvas::Circle(float cx, float cy, float r, Color c)
  {
    if (r <= 0.0f)
      return;
    ShadeByDistance(cx - r, cy - r, cx + r, cy + r, c,
                    [&](float px, float py) { return std::hypot(px - cx, py - cy) - r; });
  }

  void Canvas::Ring(float cx, float cy, float r, float thickness, Color c)
  {
    if (r <= 0.0f || thickness <= 0.0f)
      return;
    const float half = thickness * 0.5f;
    // The ring is centred on radius r - half, so it stays inside the circle of radius r.
    const float mid = r - half;
    // With r = 13 and thickness 3, mid is 11.5 and half is 1.5, so the distance is zero at radii
    // 10 and 13 and negative between them.
    ShadeByDistance(cx - r, cy - r, cx + r, cy + r, c,
                    [&](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - mid) - half; });
  }

  void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, Color c)
  {
    if (thickness <= 0.0f)
      return;
    const float half = thickness * 0.5f;
    // Distance to a segment gives round ends that reach half the thickness past both end points,
    // so the box is widened by the same amount. Equal end points draw a dot.
    ShadeByDistance(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
                    std::max(y0, y1) + half, c,
                    [&](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - half; });
  }

  void Canvas::Polygon(const std::vector<std::pair<float, float>> &points, Color c)
  {
    if (points.size() < 3)
      return;
    float minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (const auto &p : points)
    {
      minX = std::min(minX, p.first);
      maxX = std::max(maxX, p.first);
      minY = std::min(minY, p.second);
      maxY = std::max(maxY, p.second);
    }
    // Even-odd test: each edge crossed to the right of the point flips the result, so where an
    // outline overlaps itself a hole can appear. j starts at the last point, which closes the
    // outline without repeating the first.
    auto inside = [&](float px, float py) {
      bool in = false;
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
      {
        const float xi = points[i].first, yi = points[i].second;
        const float xj = points[j].first, yj = points[j].second;
        // The first comparison also rules out level edges, so yj - yi is not zero in the division.
        // Using > on both ends makes a vertex shared by two edges count consistently.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
          in = !in;
      }
      return in;
    };
    // Coverage from a 4x4 grid of samples per pixel: works for any simple polygon.
    const int ix0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int ix1 = std::min(m_width - 1, static_cast<int>(std::ceil(maxX)));
    const int iy1 = std::min(m_height - 1, static_cast<int>(std::ceil(maxY)));
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x)
      {
        // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis; 8 hits out of 16 give a
        // coverage of 0.5.
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
        if (hits > 0)
          Blend(x, y, c, hits / 16.0f);
      }
  }

  void Canvas::RadialGlow(float cx, float cy, float r, Color centre)
  {
    if (r <= 0.0f)
      return;
    const int ix0 = std::max(0, static_cast<int>(std::floor(cx - r)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(cy - r)));
    const int ix1 = std::min(m_width - 1, static_cast<int>(std::ceil(cx + r)));
    const int iy1 = std::min(m_height - 1, static_cast<int>(std::ceil(cy + r)));
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x)
      {
        // t falls from 1 at the centre to 0 at radius r, and squaring it makes the glow fade
        // faster: halfway out the coverage is 0.25.
        const float t = 1.0f - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
        if (t > 0.0f)
          Blend(x, y, centre, t * t);
      }
  }

  void Canvas::VerticalGradient(float x, float y, float w, float h, Color top, Color bottom)
  {
    if (w <= 0.0f || h <= 0.0f)
      return;
    const int iy0 = std::max(0, static_cast<int>(std::floor(y)));
    const int iy1 = std::min(m_height - 1, static_cast<int>(std::ceil(y + h)) - 1);
    for (int py = iy0; py <= iy1; ++py)
    {
      // The colour is taken at the row's centre, so with y = 0 and h = 4 the rows use 0.125,
      // 0.375, 0.625 and 0.875. The clamp matters when the first or last row is partly covered:
      // with y = 0.75, the centre of row 0 lies above the gradient and t would be negative.
      const float t = Clamp01((py + 0.5f - y) / h);
      auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
      };
      const Color c{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
      // Cutting each row to the gradient's own extent lets Rect give a partly covered first or
      // last row its fractional coverage.
      const float rowTop = std::max(y, static_cast<float>(py));
      const float rowBottom = std::min(y + h, py + 1.0f);
      Rect(x, rowTop, w, rowBottom - rowTop, c);
    }
  }

  // A character takes five cells plus one of spacing, and the spacing after the last is left out:
  // two characters at height 7 are 11 wide. The factor 6 must match the pen step in Text.
  float TextWidth(float height, const std::string &text)
  {
    const float cell = height / 7.0f;
    return text.empty() ? 0.0f : (static_cast<float>(text.size()) * 6.0f - 1.0f) * cell;
  }

  void Canvas::Text(float x, float y, float height, const std::string &text, Color c)
  {
    // With whole x and y, a height that is a multiple of 7 puts the cells on whole pixels and
    // gives hard edges; other heights soften them.
    const float cell = height / 7.0f;
    float penX = x;
    for (char ch : text)
    {
      if (const Glyph *glyph = FindGlyph(ch))
        for (int row = 0; row < 7; ++row)
          for (int column = 0; column < 5; ++column)
            if (glyph->rows[row][column] == '#')
              Rect(penX + column * cell, y + row * cell, cell, cell, c);
      // The pen moves on for unknown characters too, which keeps the drawn width equal to
      // TextWidth. Both count bytes, so a multi-byte UTF-8 character leaves several gaps.
      penX += 6.0f * cell;
    }
  }

  void Canvas::Blit(const Canvas &source, int x, int y)
  {
    for (int sy = 0; sy < source.Height(); ++sy)
      for (int sx = 0; sx < source.Width(); ++sx)
      {
        const Color c = source.At(sx, sy);
        // The source alpha goes in as coverage with the colour made opaque, so it applies once.
        // Passing it in both places would square it: alpha 128 would act like about 64.
        if (c.a > 0)
          Blend(x + sx, y + sy, {c.r, c.g, c.b, 255}, c.a / 255.0f);
      }
  }
}
