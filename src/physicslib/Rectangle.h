#pragma once

#include "engine/math/Vec3.h"
#include "physicslib/Shape.h"

namespace VantorFizz
{
  using Framework::Vec3;

  // A box in its body's local frame. Vertices run counter-clockwise from the
  // top right; normal i belongs to the edge that starts at vertex i.
  class Rectangle : public Shape
  {
  public:
    static constexpr unsigned MaxVertices = 4;

    Rectangle(float width = 0.0f, float height = 0.0f) : m_width(width), m_height(height) {}

    float GetWidth() const override { return m_width; }
    float GetHeight() const override { return m_height; }
    void SetDimensions(float a, float b) override;
    void ComputeMass() override;

    unsigned GetVertexCount() const { return m_vertexCount; }
    const Vec3 &GetVertex(unsigned i) const { return m_vertices[i]; }
    const Vec3 &GetNormal(unsigned i) const { return m_normals[i]; }

  private:
    float m_width;
    float m_height;
    unsigned m_vertexCount = 0;
    Vec3 m_vertices[MaxVertices];
    Vec3 m_normals[MaxVertices];
  };
}
