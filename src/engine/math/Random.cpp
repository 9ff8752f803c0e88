#include "engine/math/Random.h"

#include <ctime>
#include <utility>

namespace Framework
{
  namespace
  {
    std::mt19937 s_generator(static_cast<uint32_t>(std::time(nullptr)));
  }

  std::mt19937 &RandomGenerator() { return s_generator; }

  void SeedRandom(uint32_t seed) { s_generator.seed(seed); }

  int RandomInt(int low, int high)
  {
    if (high < low)
      std::swap(low, high);
    std::uniform_int_distribution<int> distribution(low, high);
    return distribution(s_generator);
  }

  float RandomFloat(float a, float b)
  {
    if (a == b)
      return a;
    if (b < a)
      std::swap(a, b);
    std::uniform_real_distribution<float> distribution(a, b);
    float value = distribution(s_generator);
    // The float distribution can round up onto its open end; keep the range half-open.
    return value < b ? value : a;
  }

  Vec3 RandomVec3(const Vec3 &low, const Vec3 &high)
  {
    return Vec3(RandomFloat(low.x, high.x), RandomFloat(low.y, high.y), RandomFloat(low.z, high.z));
  }

  Vec4 RandomVec4(const Vec4 &low, const Vec4 &high)
  {
    return Vec4(RandomFloat(low.x, high.x), RandomFloat(low.y, high.y), RandomFloat(low.z, high.z),
                RandomFloat(low.w, high.w));
  }

  Vec3 RandomDirection(const Vec3 &a, const Vec3 &b)
  {
    // A draw of 0 would divide by zero; it counts as the largest factor instead.
    int r = RandomInt(0, 100);
    float t = r == 0 ? 50.0f : 50.0f / static_cast<float>(r);
    Vec3 result = (r % 2 == 0) ? a + b * t : a * t + b;
    return result.Normalize();
  }
}
