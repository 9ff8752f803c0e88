#pragma once

#include "modules/meta/Handle.h"

namespace VantorFizz
{
  enum EShapeType
  {
    SHAPE_RECTANGLE = 0,
    SHAPE_CIRCLE = 1,
    SHAPE_UNCOMPUTED = 3,
  };

  // The geometry of one body. The inertia factor times the body's mass is its
  // moment of inertia; the shape type stays SHAPE_UNCOMPUTED until ComputeMass.
  class Shape
  {
  public:
    virtual ~Shape() = default;

    virtual float GetRadius() const { return 0.0f; }
    virtual float GetHeight() const { return 0.0f; }
    virtual float GetWidth() const { return 0.0f; }
    virtual float GetArea() const { return m_area; }
    virtual float GetInertia() const { return m_inertiaFactor; }
    virtual void SetArea(float area) { m_area = area; }
    virtual void SetDimensions(float, float) {}
    virtual void ComputeMass() {}
    virtual void SetInertia(float inertiaFactor) { m_inertiaFactor = inertiaFactor; }
    virtual void SetShapeType(int type) { m_shapeType = type; }

    int GetShapeType() const { return m_shapeType; }
    Framework::Handle GetHandle() const { return m_handle; }
    void SetHandle(Framework::Handle handle) { m_handle = handle; }

  protected:
    Framework::Handle m_handle;
    float m_inertiaFactor = 0.0f;
    float m_area = 0.0f;
    int m_shapeType = SHAPE_UNCOMPUTED;
  };
}
