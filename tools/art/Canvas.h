#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Art
{
  struct Color
  {
    std::uint8_t r, g, b, a;
  };

  // A picture being drawn: straight (not pre-multiplied) RGBA8, origin at the
  // top left, y down, coordinates in pixels. Every shape is blended over what
  // is already there, with edges anti-aliased by their coverage of each pixel,
  // so the same calls always give the same bytes.
  class Canvas
  {
  public:
    Canvas(int width, int height, Color fill = {0, 0, 0, 0});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<std::uint8_t> &Pixels() const { return m_pixels; }
    Color At(int x, int y) const;

    void Fill(Color c);
    void Rect(float x, float y, float w, float h, Color c);
    void RectOutline(float x, float y, float w, float h, float thickness, Color c);
    void RoundRect(float x, float y, float w, float h, float radius, Color c);
    void Circle(float cx, float cy, float r, Color c);
    void Ring(float cx, float cy, float r, float thickness, Color c);
    void Line(float x0, float y0, float x1, float y1, float thickness, Color c);
    void Polygon(const std::vector<std::pair<float, float>> &points, Color c);
    void RadialGlow(float cx, float cy, float r, Color centre);
    void VerticalGradient(float x, float y, float w, float h, Color top, Color bottom);
    // Block capitals on a 5x7 grid; lower case is drawn as upper case and an
    // unknown character as a gap.
    void Text(float x, float y, float height, const std::string &text, Color c);
    // Draws the source over this canvas with its top left at (x, y).
    void Blit(const Canvas &source, int x, int y);

    // Blends c over one pixel with the given coverage (0..1); outside is ignored.
    void Blend(int x, int y, Color c, float coverage);

  private:
    // Calls the distance function over the pixels of the box and blends each
    // by the coverage its signed distance gives (negative inside).
    template <typename Distance>
    void ShadeByDistance(float x0, float y0, float x1, float y1, Color c, Distance distance);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
  };

  // Width of a text drawn at the given height, for centring.
  float TextWidth(float height, const std::string &text);
}
