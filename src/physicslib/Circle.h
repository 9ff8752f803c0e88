#pragma once

#include "physicslib/Shape.h"

namespace VantorFizz
{
  class Circle : public Shape
  {
  public:
    explicit Circle(float radius = 0.0f) : m_radius(radius) {}

    float GetRadius() const override { return m_radius; }
    // The radius becomes `a`; `b` is not used by a circle.
    void SetDimensions(float a, float b) override;
    void ComputeMass() override;

  private:
    float m_radius;
  };
}
