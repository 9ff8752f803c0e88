/*
 * Ties an object to a body in its space's physics world and passes operations on to that body.
 * Initialize creates the body from the Transform's pose and attaches it, after which the pose is
 * held by the body; Remove copies the pose back and destroys the body. In between, the setters and
 * getters hand m_space and m_body to g_Physics, and getters fall back to zero or empty values when
 * there is no physics system. Collision events reach OnCollision, which collects contacts while
 * debug drawing is on.
 */
#include "components/physics/RigidBody.h"

#include "components/transform/Transform.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "modules/serializer/Serializer.h"
#include "physicslib/PhysicsManifold.h"
#include "physicslib/PhysicsMaterial.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <cmath>

namespace Framework
{
  void RigidBody::Initialize()
  {
    GameObject *owner = GetOwner();
    // Without an owner, a space and the physics system nothing is created, and m_body keeps its
    // value.
    if (!owner || !m_space || !g_Physics)
      return;
    // A second initialisation must not leave the first body behind, nor the
    // object at the origin: the pose lives in the old body until it goes.
    if (HasBody())
    {
      KeepPoseInTransform(owner);
      g_Physics->RemoveBody(m_space, m_body);
      m_body = Handle::null;
    }
    Transform *transform = owner->GetComponent<Transform>(EComponent::Transform);
    // Looked up before the Transform check, so m_material is set even on an object that ends up
    // without a body.
    m_material = g_Physics->GetMaterial(m_materialName);
    if (!transform)
    {
      // A file can hold any number of such objects: counted with its other
      // repeated lines while it is read.
      g_Serializer.Repeated(TRACE_WARNING, "colliders without a Transform",
                            "Object %s has a collider but no Transform; it gets no body",
                            LogQuote(owner->m_name).c_str());
      return;
    }
    // m_shapeKind is a plain public int, so a value outside the enum is possible; such a collider
    // gets no body and no collision hook.
    if (m_shapeKind != SHAPE_BOX && m_shapeKind != SHAPE_CIRCLE)
      return;
    // Read while the Transform is still detached from the new body, so this is the pose the body
    // starts from.
    Vec3 translation = transform->GetTranslation();
    float rotation = transform->GetRotation();
    m_body = g_Physics->AddBody(owner, m_shapeKind, m_material, m_hasCollisionCallback, translation.x, translation.y,
                                translation.z, m_width, m_height, rotation);
    // AddBody may have made the space's physics world; resolve again.
    owner = GetOwner();
    transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr;
    if (!owner || !transform)
      return;
    // With a null handle the Transform is left alone and goes on using its own stored pose.
    if (HasBody())
      transform->SetPhysicsBody(m_body);
    // Connected under m_self, the same key Remove uses to disconnect.
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&RigidBody::OnCollision>());
    // Friction is set on the body, so this has to follow AddBody: m_snap true gives a scale of 1,
    // false gives 0.
    SetSnap(m_snap);
  }

  void RigidBody::Remove()
  {
    GameObject *owner = GetOwner();
    if (owner)
    {
      // An object that outlives its collider keeps its place.
      KeepPoseInTransform(owner);
      owner->GetHooks().Disconnect(Events::OnCollision, m_self);
    }
    // Comes after KeepPoseInTransform, which still has to ask this body for its pose.
    if (g_Physics && HasBody())
      g_Physics->RemoveBody(m_space, m_body);
    // Cleared even when no body was removed, so HasBody is false afterwards and a later Initialize
    // starts fresh.
    m_body = Handle::null;
    m_contacts.clear();
  }

  void RigidBody::KeepPoseInTransform(GameObject *owner)
  {
    // The pose lives in the body; put it back in the Transform before the
    // body goes.
    Transform *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr;
    // A Transform attached to some other body is left untouched; only the one driven by this
    // collider's body is detached.
    if (transform && transform->HasBody() && transform->GetBody() == m_body)
    {
      // The order matters: the getters ask the body only while it is attached, so the pose is read
      // first, then the body is detached, then the values are stored. Detaching first would return
      // the old stored fields instead.
      Vec3 translation = transform->GetTranslation();
      float rotation = transform->GetRotation();
      transform->SetPhysicsBody(Handle::null);
      // Written straight to the fields rather than through the setters, so no TransformDirty event
      // is sent for a pose that has not changed.
      transform->m_translation = translation;
      transform->m_rotation = rotation;
    }
  }

  void RigidBody::OnCollision(Handle other, void *manifold)
  {
    // Contacts are recorded only while debug drawing is on, since it is the drawing that empties
    // the list; otherwise it would grow with every collision.
    if (!g_Physics || !g_Physics->GetDebugDraw() || !m_space)
      return;
    GameObject *object = m_space->GetObject(other);
    RigidBody *collider = nullptr;
    if (object)
    {
      // The other object may carry either kind of collider, and each is stored under its own
      // component id, so the box is tried first and then the circle.
      collider = object->GetComponent<RigidBody>(EComponent::BoxCollider);
      if (!collider)
        collider = object->GetComponent<RigidBody>(EComponent::CircleCollider);
    }
    if (collider)
    {
      // Asked of the other collider, so the normal is the one seen from the other object, not from
      // this one.
      m_contacts.push_back(collider->GetCollisionNormal(manifold));
      m_contacts.push_back(collider->GetCollisionPoint(manifold));
    }
    else
    {
      // Zero vectors stand in when the other object or its collider is not found, which keeps the
      // list in (normal, point) pairs.
      m_contacts.push_back(Vec3());
      m_contacts.push_back(Vec3());
    }
  }

  void RigidBody::SetVelocity(const Vec3 &velocity)
  {
    if (g_Physics)
      g_Physics->SetBodyVelocity(m_space, m_body, velocity);
  }

  void RigidBody::SetAngVelocity(float angularVelocity)
  {
    if (g_Physics)
      g_Physics->SetBodyAngVelocity(m_space, m_body, angularVelocity);
  }

  void RigidBody::AddVelocity(const Vec3 &velocity)
  {
    if (g_Physics)
      g_Physics->AddBodyVelocity(m_space, m_body, velocity);
  }

  void RigidBody::AddForce(const Vec3 &force)
  {
    if (g_Physics)
      g_Physics->AddBodyForce(m_space, m_body, force);
  }

  void RigidBody::AddAngVelocity(float angularVelocity)
  {
    if (g_Physics)
      g_Physics->AddBodyAngVelocity(m_space, m_body, angularVelocity);
  }

  void RigidBody::AddTorque(float torque)
  {
    if (g_Physics)
      g_Physics->AddBodyTorque(m_space, m_body, torque);
  }

  void RigidBody::SetGravityOn()
  {
    if (g_Physics)
      g_Physics->SetBodyGravityOn(m_space, m_body);
  }

  void RigidBody::SetGravityOff()
  {
    if (g_Physics)
      g_Physics->SetBodyGravityOff(m_space, m_body);
  }

  void RigidBody::SetGravityDirection(const Vec3 &direction)
  {
    if (g_Physics)
      g_Physics->SetBodyGravityDirection(m_space, m_body, direction);
  }

  void RigidBody::SetCollisionCallback(bool callback)
  {
    if (g_Physics)
      g_Physics->SetBodyCollisionCallback(m_space, m_body, callback);
  }

  void RigidBody::SetCollisionGroup(const std::string &group)
  {
    if (g_Physics)
      g_Physics->SetBodyCollisionGroup(m_space, m_body, group);
  }

  Vec3 RigidBody::GetCollisionNormal(void *manifold)
  {
    if (!g_Physics)
      return Vec3();
    // The owner's handle value tells the physics system from whose side the normal is wanted.
    return g_Physics->GetCollisionNormal(m_space, m_owner.Value(),
                                         static_cast<const VantorFizz::PhysicsManifold *>(manifold));
  }

  Vec3 RigidBody::GetCollisionPoint(void *manifold)
  {
    if (!g_Physics)
      return Vec3();
    return g_Physics->GetCollisionPoint(m_space, static_cast<const VantorFizz::PhysicsManifold *>(manifold));
  }

  std::string RigidBody::GetCollisionGroup()
  {
    return g_Physics ? g_Physics->GetBodyCollisionGroup(m_space, m_body) : std::string();
  }

  void RigidBody::SetRotation(float radians)
  {
    if (g_Physics)
      g_Physics->SetBodyRotation(m_space, m_body, radians);
  }

  void RigidBody::SetUpDirection(const Vec3 &up)
  {
    if (g_Physics)
      g_Physics->SetBodyUpDirection(m_space, m_body, up);
  }

  void RigidBody::SetWidth(float width)
  {
    m_width = width;
    // Initialize passes m_width to AddBody, so a width set before the body exists still takes
    // effect.
    Resize();
  }

  void RigidBody::SetPosition(const Vec3 &position)
  {
    if (g_Physics)
      g_Physics->SetBodyPosition(m_space, m_body, position);
  }

  void RigidBody::SetFriction(float frictionScale)
  {
    if (g_Physics)
      g_Physics->SetBodyFriction(m_space, m_body, frictionScale);
  }

  // Goes through SetFriction, so it replaces any friction scale set earlier.
  void RigidBody::SetSnap(bool snap) { SetFriction(snap ? 1.0f : 0.0f); }

  Vec3 RigidBody::GetVelocity() { return g_Physics ? g_Physics->GetBodyVelocity(m_space, m_body) : Vec3(); }

  Vec3 RigidBody::GetGravityDirection()
  {
    return g_Physics ? g_Physics->GetBodyGravityDirection(m_space, m_body) : Vec3();
  }

  Vec3 RigidBody::GetPosition() { return g_Physics ? g_Physics->GetBodyPosition(m_space, m_body) : Vec3(); }

  Vec3 RigidBody::GetUpNormal() { return g_Physics ? g_Physics->GetBodyUpNormal(m_space, m_body) : Vec3(); }

  Vec3 RigidBody::GetRotationVector()
  {
    float rotation = GetRotation();
    // The unit vector along the body's angle in radians: 0 gives (1, 0, 0), and a quarter turn
    // gives about (0, 1, 0).
    return Vec3(std::cos(rotation), std::sin(rotation), 0.0f);
  }

  float RigidBody::GetRotation() { return g_Physics ? g_Physics->GetBodyRotation(m_space, m_body) : 0.0f; }

  float RigidBody::GetAngVelocity() { return g_Physics ? g_Physics->GetBodyAngVelocity(m_space, m_body) : 0.0f; }

  int RigidBody::GetVertexCount() { return g_Physics ? g_Physics->GetBodyVertexCount(m_space, m_body) : 0; }

  Vec3 RigidBody::GetVertex(unsigned index)
  {
    return g_Physics ? g_Physics->GetBodyVertex(m_space, m_body, index) : Vec3();
  }

  void RigidBody::SetWidthRef(const float &width)
  {
    m_width = width;
    Resize();
  }

  void RigidBody::SetHeightRef(const float &height)
  {
    m_height = height;
    Resize();
  }

  // Sends both sizes together, so changing the width alone passes the current height along again.
  void RigidBody::Resize()
  {
    // A collider outside any space (an archetype's copy) has no body to resize.
    if (g_Physics && HasBody())
      g_Physics->SetBodySize(m_space, m_body, m_width, m_height);
  }
}
