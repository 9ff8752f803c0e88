#pragma once

#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"
#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsMaterial.h"
#include "physicslib/Rotation.h"
#include "physicslib/Shape.h"

#include <cstdint>
#include <memory>

namespace VantorFizz
{
  using Framework::Vec3;

  // One rigid body, kept in its space's body pool. The record moves whenever the
  // pool grows or loses a body, so it is reached through its Handle only.
  // Lengths, positions, velocities and forces are in physics units.
  struct PhysicsBody
  {
    PhysicsBody(std::unique_ptr<Shape> shape, const PhysicsMaterial &material, bool callback,
                const Vec3 &position, float rotation, std::uint32_t userData);

    PhysicsBody(PhysicsBody &&) = default;
    PhysicsBody &operator=(PhysicsBody &&) = default;

    bool IsStatic() const { return m_mass == 0.0f; }
    int GetShapeType() const { return m_shape->GetShapeType(); }

    // Resizes the shape and recomputes mass and inertia; the group stays.
    void SetShapeSize(float width, float height);
    // Keeps the cached rotation in step with the orientation.
    void SetOrientation(float orientation);
    float GetOrientation() const { return m_orientation; }
    const Rotation &GetRotation() const { return m_rotation; }

    std::unique_ptr<Shape> m_shape;
    PhysicsMaterial m_material;
    float m_mass = 0.0f;
    float m_inverseMass = 0.0f;
    float m_inertia = 0.0f;
    float m_inverseInertia = 0.0f;
    std::uint32_t m_gravityOn = 1;
    Vec3 m_gravityDirection;
    int m_collisionGroup = GROUP_RESOLVE;
    bool m_collisionCallback = false;
    Vec3 m_velocity;
    Vec3 m_position;
    Vec3 m_force;
    float m_angularVelocity = 0.0f;
    float m_torque = 0.0f;
    float m_frictionScale = 0.0f;
    Framework::Handle m_handle;
    std::uint32_t m_userData = 0;
    // Set when the body was removed while its space was stepping; the record
    // stays until the step ends, but its handle already names nothing.
    bool m_removed = false;

  private:
    void ComputeMass();

    // Radians. Private so that no write can bypass the cached rotation.
    float m_orientation = 0.0f;
    Rotation m_rotation;
  };
}
