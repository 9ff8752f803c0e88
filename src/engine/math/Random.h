#pragma once

#include <cstdint>
#include <random>

#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

namespace Framework
{
  // The program's one generator, seeded from the calendar time before main.
  std::mt19937 &RandomGenerator();
  void SeedRandom(uint32_t seed);

  int RandomInt(int low, int high);
  float RandomFloat(float a, float b);
  Vec3 RandomVec3(const Vec3 &low, const Vec3 &high);
  Vec4 RandomVec4(const Vec4 &low, const Vec4 &high);
  Vec3 RandomDirection(const Vec3 &a, const Vec3 &b);
}
