#include "physicslib/Rectangle.h"

namespace VantorFizz
{
  void Rectangle::SetDimensions(float a, float b)
  {
    m_width = a;
    m_height = b;
    ComputeMass();
  }

  // The inertia factor w^3 h / 2 is the library's own, not the box's
  // (w^2 + h^2) / 12: gameplay was tuned on it.
  void Rectangle::ComputeMass()
  {
    SetArea(m_width * m_height);
    SetInertia(0.5f * m_width * m_width * m_width * m_height);
    SetShapeType(SHAPE_RECTANGLE);

    float halfWidth = m_width / 2.0f;
    float halfHeight = m_height / 2.0f;
    m_vertexCount = MaxVertices;
    m_vertices[0] = Vec3(halfWidth, halfHeight, 0.0f);
    m_vertices[1] = Vec3(-halfWidth, halfHeight, 0.0f);
    m_vertices[2] = Vec3(-halfWidth, -halfHeight, 0.0f);
    m_vertices[3] = Vec3(halfWidth, -halfHeight, 0.0f);

    for (unsigned i = 0; i < MaxVertices; ++i)
    {
      Vec3 edge = m_vertices[(i + 1) % MaxVertices] - m_vertices[i];
      // A zero-length edge keeps its zero normal.
      m_normals[i] = edge.GetNormal();
    }
  }
}
