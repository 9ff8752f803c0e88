#pragma once

#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "platform/gpu/GpuTypes.h"

namespace DirectVantor
{
  // 4x4 float matrix in the row-vector convention: a point is a row multiplied
  // on the left (p' = p x M), so transforms chain left to right.
  struct Matrix4
  {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return Matrix4(); }
    static Matrix4 Scaling(float x, float y, float z);
    static Matrix4 Translation(float x, float y, float z);
    // Left-handed look-at from eye towards target.
    static Matrix4 LookAtLH(const Framework::Vec3 &eye, const Framework::Vec3 &target, const Framework::Vec3 &up);
    // Left-handed perspective with a vertical field of view.
    static Matrix4 PerspectiveFovLH(float fov, float aspect, float nearZ, float farZ);
    // Left-handed off-centre orthographic volume.
    static Matrix4 OrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ, float farZ);

    Matrix4 operator*(const Matrix4 &other) const;
    Matrix4 Transposed() const;
    // The inverse; identity when the matrix is singular.
    Matrix4 Inverted() const;
    Framework::Vec4 Transform(const Framework::Vec4 &row) const;

    // The one place the renderer's matrices cross into the gpu module's record.
    Platform::Float4x4 ToGpu() const;
  };
}
