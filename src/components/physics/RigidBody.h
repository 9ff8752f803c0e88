#pragma once

#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

#include <string>
#include <vector>

namespace VantorFizz
{
  struct PhysicsMaterial;
}

namespace Framework
{
  // Gives its object a body in the space's physics world. The body is made
  // when the object is initialised, from the Transform's pose, and the
  // Transform then reads and writes its pose through the body. Every
  // operation forwards to the physics system with this component's space and
  // body, in world units; without a body they do nothing and read as zero.
  class RigidBody : public GameComponent
  {
  public:
    enum EShape
    {
      SHAPE_BOX = 0,
      SHAPE_CIRCLE = 1,
    };

    explicit RigidBody(int shapeKind = SHAPE_BOX) : m_shapeKind(shapeKind) {}
    RigidBody(const RigidBody &) = default;
    RigidBody(RigidBody &&) = default;
    ~RigidBody() override = default;

    void Initialize() override;
    void Remove() override;

    virtual void SetVelocity(const Vec3 &velocity);
    virtual void SetAngVelocity(float angularVelocity);
    virtual void AddVelocity(const Vec3 &velocity);
    virtual void AddForce(const Vec3 &force);
    virtual void AddAngVelocity(float angularVelocity);
    virtual void AddTorque(float torque);
    virtual void SetGravityOn();
    virtual void SetGravityOff();
    virtual void SetGravityDirection(const Vec3 &direction);
    virtual void SetCollisionCallback(bool callback);
    virtual void SetCollisionGroup(const std::string &group);
    // The manifold's normal as seen from this component's object.
    virtual Vec3 GetCollisionNormal(void *manifold);
    // The first contact point, in physics units.
    virtual Vec3 GetCollisionPoint(void *manifold);
    virtual std::string GetCollisionGroup();
    virtual void SetRotation(float radians);
    virtual void SetUpDirection(const Vec3 &up);
    virtual void SetWidth(float width);
    virtual void SetPosition(const Vec3 &position);
    virtual void SetFriction(float frictionScale);
    // Snapping bodies grip (friction scale 1), others slide (0).
    virtual void SetSnap(bool snap);
    virtual Vec3 GetVelocity();
    virtual Vec3 GetGravityDirection();
    virtual Vec3 GetPosition();
    virtual Vec3 GetUpNormal();
    virtual Vec3 GetRotationVector();
    virtual float GetRotation();
    virtual float GetAngVelocity();
    virtual int GetVertexCount();
    virtual Vec3 GetVertex(unsigned index);
    // The tweak bar's setters: the body takes the new size at once.
    virtual void SetWidthRef(const float &width);
    virtual void SetHeightRef(const float &height);

    // Records contacts for the debug drawing while it is on.
    void OnCollision(Handle other, void *manifold);

    bool HasBody() const { return !(m_body == Handle::null); }
    Handle GetBody() const { return m_body; }

    float m_width = 12.0f; // a circle's radius
    float m_height = 12.0f;
    std::string m_materialName = "Wood";
    bool m_hasCollisionCallback = false;
    bool m_snap = false;
    std::string m_CollisionGroup;
    // (normal, point) pairs, emptied by the debug drawing.
    std::vector<Vec3> m_contacts;
    const VantorFizz::PhysicsMaterial *m_material = nullptr;
    int m_shapeKind = SHAPE_BOX;
    Handle m_body = Handle::null;

  private:
    void Resize();
    void KeepPoseInTransform(GameObject *owner);
  };
}
