/*
 * Builds the renderer's transforms and the arithmetic on them, with points as rows and translation
 * in the fourth row. The factories start from the identity that a new Matrix4 holds and write the
 * elements that matter to them. Products therefore read left to right: in world * view *
 * projection the world transform acts first. Nothing here keeps state, and results come back by
 * value.
 */
#include "renderer/Matrix4.h"

#include <cmath>

namespace DirectVantor
{
  using Framework::Vec3;
  using Framework::Vec4;

  Matrix4 Matrix4::Scaling(float x, float y, float z)
  {
    Matrix4 r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
  }

  Matrix4 Matrix4::Translation(float x, float y, float z)
  {
    Matrix4 r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
  }

  // The rotation's columns are the camera's right, up and forward axes. The eye must differ from
  // the target and up must not be parallel to the view direction, or the cross product has no
  // direction to normalize.
  Matrix4 Matrix4::LookAtLH(const Vec3 &eye, const Vec3 &target, const Vec3 &up)
  {
    Vec3 zAxis = target - eye;
    zAxis.Normalize();
    Vec3 xAxis = up.Cross(zAxis);
    xAxis.Normalize();
    const Vec3 yAxis = zAxis.Cross(xAxis);
    Matrix4 r;
    r.m[0][0] = xAxis.x, r.m[0][1] = yAxis.x, r.m[0][2] = zAxis.x, r.m[0][3] = 0.0f;
    r.m[1][0] = xAxis.y, r.m[1][1] = yAxis.y, r.m[1][2] = zAxis.y, r.m[1][3] = 0.0f;
    r.m[2][0] = xAxis.z, r.m[2][1] = yAxis.z, r.m[2][2] = zAxis.z, r.m[2][3] = 0.0f;
    // The eye is projected on the three axes and negated, so the eye itself lands on the origin.
    r.m[3][0] = -xAxis.Dot(eye), r.m[3][1] = -yAxis.Dot(eye), r.m[3][2] = -zAxis.Dot(eye), r.m[3][3] = 1.0f;
    return r;
  }

  // Depth runs from 0 at nearZ to 1 at farZ after the division by w. With 1 and 101, range is
  // 1.01: z = 1 gives 1.01 - 1.01 = 0, and z = 101 gives 101 / 101 = 1. The angle is in radians;
  // fov, aspect and farZ - nearZ must not be zero.
  Matrix4 Matrix4::PerspectiveFovLH(float fov, float aspect, float nearZ, float farZ)
  {
    const float half = 0.5f * fov;
    const float sinHalf = std::sin(half);
    const float cosHalf = std::cos(half);
    const float h = cosHalf / sinHalf;
    const float w = h / aspect;
    const float range = farZ / (farZ - nearZ);
    Matrix4 r;
    r.m[0][0] = w;
    r.m[1][1] = h;
    r.m[2][2] = range;
    r.m[2][3] = 1.0f;
    r.m[3][2] = -range * nearZ;
    // The identity's 1 has to go, so that w becomes the view depth alone.
    r.m[3][3] = 0.0f;
    return r;
  }

  // With left 0, right 1920, bottom 1080 and top 0, x = 0 maps to -1 and x = 1920 to 1, while y =
  // 0 maps to 1 and y = 1080 to -1: pixel coordinates with y down. Opposite edges must differ.
  Matrix4 Matrix4::OrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ, float farZ)
  {
    Matrix4 r;
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (farZ - nearZ);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = nearZ / (nearZ - farZ);
    r.m[3][3] = 1.0f;
    return r;
  }

  Matrix4 Matrix4::operator*(const Matrix4 &o) const
  {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    return r;
  }

  Matrix4 Matrix4::Transposed() const
  {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = m[j][i];
    return r;
  }

  // The left half of the 4x8 table starts as this matrix and the right half as the identity; the
  // row steps that turn the left into the identity turn the right into the inverse.
  Matrix4 Matrix4::Inverted() const
  {
    // Gauss-Jordan in double precision; the matrices are small and few.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
      {
        a[i][j] = m[i][j];
        a[i][j + 4] = i == j ? 1.0 : 0.0;
      }
    for (int column = 0; column < 4; ++column)
    {
      // The largest remaining entry of the column becomes the pivot, which avoids dividing by zero
      // or by a needlessly small number.
      int pivot = column;
      for (int row = column + 1; row < 4; ++row)
        if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
          pivot = row;
      // The limit is absolute, so a matrix scaled down to about 1e-13 also counts as singular.
      if (std::fabs(a[pivot][column]) < 1e-12)
        return Matrix4();
      if (pivot != column)
        for (int j = 0; j < 8; ++j)
          std::swap(a[pivot][j], a[column][j]);
      const double scale = 1.0 / a[column][column];
      for (int j = 0; j < 8; ++j)
        a[column][j] *= scale;
      // Clearing the column above the pivot as well as below it leaves no back substitution to do.
      for (int row = 0; row < 4; ++row)
        if (row != column && a[row][column] != 0.0)
        {
          const double factor = a[row][column];
          for (int j = 0; j < 8; ++j)
            a[row][j] -= factor * a[column][j];
        }
    }
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = static_cast<float>(a[i][j + 4]);
    return r;
  }

  // The result is not divided by w; after a perspective matrix the caller has to do that.
  Vec4 Matrix4::Transform(const Vec4 &p) const
  {
    return Vec4(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2],
                p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3]);
  }

  // Elements keep their row and column; nothing is transposed on the way.
  Platform::Float4x4 Matrix4::ToGpu() const
  {
    Platform::Float4x4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = m[i][j];
    return r;
  }
}
