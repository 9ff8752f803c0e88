/*
 * Owns the bodies of one simulation and advances them by a fixed time step. Callers name bodies by
 * handle and work in world units; most lengths are divided by the metre scale on the way in and
 * multiplied by it on the way out. A step finds contacts, solves impulses, pushes bodies apart,
 * integrates motion and then reports collisions. Its manifolds point straight into the body pool,
 * so while the lock is set no body is added and removals wait until the manifolds are gone.
 */
#include "physicslib/PhysicsSpace.h"

#include "engine/debug/TraceLog.h"
#include "physicslib/Circle.h"
#include "physicslib/Collision.h"
#include "physicslib/CollisionGroups.h"
#include "physicslib/Rectangle.h"

#include <cmath>
#include <memory>

namespace VantorFizz
{
  namespace
  {
    constexpr int SolverIterations = 10;
    constexpr float GravityStrength = 600.0f;
    constexpr float HalfPi = 1.5707964f;
    // A normal component closer to zero than this becomes exactly 0, so (0.0003, 1) turns into (0,
    // 1). The normal is not renormalised afterwards; the change in length is negligible.
    constexpr float NormalSnapLimit = 0.0005f;

    float SnapNormal(float value) { return (value > -NormalSnapLimit && value < NormalSnapLimit) ? 0.0f : value; }
  }

  PhysicsSpace *PhysicsSpace::Create(float timeStep, float metreScale) { return new PhysicsSpace(timeStep, metreScale); }

  void PhysicsSpace::Delete(PhysicsSpace *space) { delete space; }

  PhysicsSpace::PhysicsSpace(float timeStep, float metreScale)
    : m_timeStep(timeStep), m_metreScale(metreScale),
      m_bodies(sizeof(PhysicsBody), InitialBodyCapacity, Framework::RelocateOf<PhysicsBody>())
  {
  }

  PhysicsSpace::~PhysicsSpace()
  {
    // The pool hands out raw slots filled by placement new, so the destructors are run by hand
    // here. Each one also frees the body's shape.
    for (std::uint32_t i = 0; i < m_bodies.Count(); ++i)
      std::destroy_at(BodyAt(i));
  }

  Handle PhysicsSpace::AddBody(int kind, const PhysicsMaterial *material, bool callback, const Vec3 &position,
                               float width, float height, float rotation, std::uint32_t userData)
  {
    // A new body could make the pool grow and move, which would leave the running step's manifolds
    // pointing at the old storage.
    if (m_locked)
      return Handle::null;

    std::unique_ptr<Shape> shape;
    if (kind == KIND_RECTANGLE)
      shape = std::make_unique<Rectangle>(width / m_metreScale, height / m_metreScale);
    else if (kind == KIND_CIRCLE)
      shape = std::make_unique<Circle>(width / m_metreScale);
    else
    {
      Framework::Trace(Framework::TRACE_WARNING, "PhysicsSpace::AddBody: unknown shape kind %d, no body made", kind);
      return Handle::null;
    }

    // The shape sits on the heap and stays put when its body's record moves, so this entry never
    // needs the update that body handles get. If the table is full, the unique_ptr frees the shape
    // on return.
    Handle shapeHandle = m_handles.Insert(shape.get());
    if (shapeHandle == Handle::null)
      return Handle::null;
    shape->SetHandle(shapeHandle);

    PhysicsMaterial fallback;
    void *slot = m_bodies.Allocate();
    PhysicsBody *body = ::new (slot) PhysicsBody(std::move(shape), material ? *material : fallback, callback,
                                                 position / m_metreScale, rotation, userData);
    Handle bodyHandle = m_handles.Insert(body);
    if (bodyHandle == Handle::null)
    {
      // The table is full: undo the body, which is the pool's last element.
      m_handles.Remove(shapeHandle);
      // Destroying the body frees its shape as well, so the shape's handle has to leave the table
      // before this.
      std::destroy_at(body);
      m_bodies.Free(body);
    }
    else
      body->m_handle = bodyHandle;

    // This runs after a failed insert too: the allocation may already have moved the other bodies,
    // and their handles would still lead to the old block.
    if (m_bodies.Moved())
    {
      for (std::uint32_t i = 0; i < m_bodies.Count(); ++i)
        m_handles.Update(BodyAt(i), BodyAt(i)->m_handle);
      m_bodies.ClearMovedFlag();
    }
    return bodyHandle;
  }

  void PhysicsSpace::RemoveBody(Handle handle)
  {
    // A handle that was already removed finds nothing here, so removing a body twice does no harm
    // and counts one pending removal only.
    PhysicsBody *body = GetBody(handle);
    if (!body)
      return;
    m_handles.Remove(body->m_handle);
    m_handles.Remove(body->m_shape->GetHandle());
    if (m_locked)
    {
      // The step holds pointers into the pool; moving the last body into
      // this slot now would hand its data to this body's later contacts.
      body->m_removed = true;
      ++m_pendingRemovals;
      return;
    }
    FreeBody(body);
  }

  // Frees one slot and repairs the handle of the body that fills it. With five bodies, freeing
  // slot 1 brings the body of slot 4 into slot 1, and its handle must then lead there. Pointers to
  // either body are stale afterwards.
  void PhysicsSpace::FreeBody(PhysicsBody *body)
  {
    std::uint32_t index = static_cast<std::uint32_t>(body - BodyAt(0));
    // Taken before Free, which changes the count.
    bool wasLast = index + 1 == m_bodies.Count();
    std::destroy_at(body);
    void *moved = m_bodies.Free(body);
    if (moved && !wasLast)
      m_handles.Update(moved, static_cast<PhysicsBody *>(moved)->m_handle);
  }

  void PhysicsSpace::FlushRemovals()
  {
    // From the back, so that every body moved into a hole has been looked at.
    for (std::uint32_t i = m_bodies.Count(); m_pendingRemovals > 0 && i-- > 0;)
    {
      // With slots 0 to 4 and bodies 1 and 3 removed, slot 4 is kept, slot 3 is freed and filled
      // from 4, slot 2 is kept, and slot 1 is freed and filled from 3. The walk ends as soon as no
      // removal is pending.
      PhysicsBody *body = BodyAt(i);
      if (!body->m_removed)
        continue;
      FreeBody(body);
      --m_pendingRemovals;
    }
    m_pendingRemovals = 0;
  }

  PhysicsBody *PhysicsSpace::GetBody(Handle handle)
  {
    return const_cast<PhysicsBody *>(static_cast<const PhysicsSpace *>(this)->GetBody(handle));
  }

  const PhysicsBody *PhysicsSpace::GetBody(Handle handle) const
  {
    // Shapes share the table, so a live handle may name a shape: only a slot
    // of the pool that carries this very handle is a body.
    void *object = m_handles.GetAs<void>(handle);
    if (!object || m_bodies.Count() == 0)
      return nullptr;
    // The address is compared as bytes because the object's type is not known yet. A pointer
    // outside the used slots, or not at the start of one, is rejected before anything is read
    // through it as a body.
    const unsigned char *first = static_cast<const unsigned char *>(m_bodies.Block());
    const unsigned char *p = static_cast<const unsigned char *>(object);
    std::size_t size = m_bodies.ObjectSize();
    if (p < first || p >= first + size * m_bodies.Count() || (p - first) % size != 0)
      return nullptr;
    const PhysicsBody *body = static_cast<const PhysicsBody *>(object);
    return body->m_handle == handle ? body : nullptr;
  }

  void PhysicsSpace::AddBodyVelocity(Handle handle, const Vec3 &velocity)
  {
    // Linear values are scaled, so at a metre scale of 20 a velocity of 100 is stored as 5.
    // Angular velocity and torque are taken as they are.
    if (PhysicsBody *body = GetBody(handle))
      body->m_velocity += velocity / m_metreScale;
  }

  void PhysicsSpace::AddBodyForce(Handle handle, const Vec3 &force)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_force += force / m_metreScale;
  }

  void PhysicsSpace::AddBodyAngVelocity(Handle handle, float angularVelocity)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_angularVelocity += angularVelocity;
  }

  void PhysicsSpace::AddBodyTorque(Handle handle, float torque)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_torque += torque;
  }

  void PhysicsSpace::SetBodyVelocity(Handle handle, const Vec3 &velocity)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_velocity = velocity / m_metreScale;
  }

  void PhysicsSpace::SetBodyPosition(Handle handle, const Vec3 &position)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_position = position / m_metreScale;
  }

  void PhysicsSpace::SetBodyRotation(Handle handle, float rotation)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->SetOrientation(rotation);
  }

  // The local up (0, 1) comes to point along `up`.
  void PhysicsSpace::SetBodyUpDirection(Handle handle, const Vec3 &up)
  {
    // An `up` of (0, 1) gives pi/2 - pi/2 = 0, and (1, 0) gives -pi/2, a quarter turn clockwise.
    // The length of `up` does not matter, but a zero vector also ends at -pi/2, since atan2(0, 0)
    // is 0.
    if (PhysicsBody *body = GetBody(handle))
      body->SetOrientation(std::atan2(up.y, up.x) - HalfPi);
  }

  void PhysicsSpace::SetBodyAngVelocity(Handle handle, float angularVelocity)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_angularVelocity = angularVelocity;
  }

  void PhysicsSpace::SetBodyCollisionCallback(Handle handle, bool callback)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_collisionCallback = callback;
  }

  void PhysicsSpace::SetBodyCollisionGroup(Handle handle, int group)
  {
    PhysicsBody *body = GetBody(handle);
    if (!body)
      return;
    if (!IsValidCollisionGroup(group))
    {
      Framework::Trace(Framework::TRACE_WARNING, "PhysicsSpace::SetBodyCollisionGroup: no collision group %d", group);
      return;
    }
    body->m_collisionGroup = group;
  }

  void PhysicsSpace::SetBodyFriction(Handle handle, float frictionScale)
  {
    // The solver multiplies the scales of both bodies, so a pair has friction only when neither
    // scale is 0.
    if (PhysicsBody *body = GetBody(handle))
      body->m_frictionScale = frictionScale;
  }

  void PhysicsSpace::SetBodyGravityDirection(Handle handle, const Vec3 &direction)
  {
    // Neither normalised nor divided by the metre scale: its length scales the gravity, so (0,
    // -0.5) accelerates the body at 300 physics units.
    if (PhysicsBody *body = GetBody(handle))
      body->m_gravityDirection = direction;
  }

  void PhysicsSpace::SetBodyGravityOn(Handle handle)
  {
    // Stored as a number because Integrate multiplies the gravity by it.
    if (PhysicsBody *body = GetBody(handle))
      body->m_gravityOn = 1;
  }

  void PhysicsSpace::SetBodyGravityOff(Handle handle)
  {
    if (PhysicsBody *body = GetBody(handle))
      body->m_gravityOn = 0;
  }

  void PhysicsSpace::SetBodySize(Handle handle, float width, float height)
  {
    // Mass and inertia change with the size while the velocity is kept, so a moving body that
    // grows gains momentum.
    if (PhysicsBody *body = GetBody(handle))
      body->SetShapeSize(width / m_metreScale, height / m_metreScale);
  }

  Vec3 PhysicsSpace::GetBodyPosition(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    // A dead handle yields the zero vector, which a caller cannot tell from a body at the origin.
    return body ? body->m_position * m_metreScale : Vec3();
  }

  Vec3 PhysicsSpace::GetBodyVelocity(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    return body ? body->m_velocity * m_metreScale : Vec3();
  }

  float PhysicsSpace::GetBodyRotation(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    return body ? body->GetOrientation() : 0.0f;
  }

  float PhysicsSpace::GetBodyAngVelocity(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    return body ? body->m_angularVelocity : 0.0f;
  }

  Vec3 PhysicsSpace::GetBodyGravityDirection(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    return body ? body->m_gravityDirection : Vec3();
  }

  int PhysicsSpace::GetBodyCollisionGroup(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    return body ? body->m_collisionGroup : GROUP_NONCOLLIDE;
  }

  Vec3 PhysicsSpace::GetBodyUpNormal(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    if (!body || body->GetShapeType() != SHAPE_RECTANGLE)
      return Vec3();
    // A direction, so it is rotated but not scaled. The cast relies on the shape type checked
    // above.
    return body->GetRotation().Apply(static_cast<const Rectangle &>(*body->m_shape).GetNormal(0));
  }

  int PhysicsSpace::GetBodyVertexCount(Handle handle) const
  {
    const PhysicsBody *body = GetBody(handle);
    if (!body || body->GetShapeType() != SHAPE_RECTANGLE)
      return 0;
    return static_cast<int>(static_cast<const Rectangle &>(*body->m_shape).GetVertexCount());
  }

  Vec3 PhysicsSpace::GetBodyVertex(Handle handle, unsigned index) const
  {
    const PhysicsBody *body = GetBody(handle);
    if (!body || body->GetShapeType() != SHAPE_RECTANGLE)
      return Vec3();
    const Rectangle &box = static_cast<const Rectangle &>(*body->m_shape);
    if (index >= box.GetVertexCount())
    {
      Framework::Trace(Framework::TRACE_WARNING, "PhysicsSpace::GetBodyVertex: a box has no vertex %u", index);
      return Vec3();
    }
    // Only the scale is applied here; the body's position and rotation are not added.
    return box.GetVertex(index) * m_metreScale;
  }

  Vec3 PhysicsSpace::GetCollisionNormal(std::uint32_t userData, const PhysicsManifold *manifold)
  {
    if (!manifold)
      return Vec3();
    // The stored normal runs from A to B, so it is turned round for A: either way the result
    // points at the body asked about, away from the other one. If both bodies carry the same user
    // data, A's answer is given.
    if (userData == manifold->m_bodyA->m_userData)
      return -manifold->m_normal;
    if (userData == manifold->m_bodyB->m_userData)
      return manifold->m_normal;
    return Vec3();
  }

  Vec3 PhysicsSpace::GetCollisionPoint(const PhysicsManifold *manifold)
  {
    return manifold ? manifold->m_contacts[0] : Vec3();
  }

  void PhysicsSpace::TestPair(PhysicsBody *a, PhysicsBody *b, int response)
  {
    // Built in place and dropped again if the shapes do not touch, so the list holds real contacts
    // only. The reference lasts until the next pair is added, which may move the list.
    PhysicsManifold &m = m_manifolds.emplace_back(a, b);
    m.m_response = response;
    Collide(m);
    if (m.m_contactCount == 0)
    {
      m_manifolds.pop_back();
      return;
    }
    // Snapped before any solving, so the effective masses and the impulses all use the same
    // normal.
    m.m_normal.x = SnapNormal(m.m_normal.x);
    m.m_normal.y = SnapNormal(m.m_normal.y);
    m.m_normal.z = SnapNormal(m.m_normal.z);
  }

  void PhysicsSpace::FindContacts()
  {
    std::uint32_t count = m_bodies.Count();
    // An empty pool has no slot 0 to take an address from.
    if (count == 0)
      return;
    PhysicsBody *bodies = BodyAt(0);
    if (m_useBroadPhase)
    {
      m_broadPhase.FindPairs(bodies, count, m_pairs);
      for (const BroadPhase::Pair &pair : m_pairs)
      {
        PhysicsBody *a = bodies + pair.m_first;
        PhysicsBody *b = bodies + pair.m_second;
        TestPair(a, b, GetCollisionResponse(a->m_collisionGroup, b->m_collisionGroup));
      }
      return;
    }
    // Starting `j` at `i + 1` meets each pair once, with the earlier slot as A: four bodies give
    // six pairs.
    for (std::uint32_t i = 0; i < count; ++i)
      for (std::uint32_t j = i + 1; j < count; ++j)
      {
        int response = GetCollisionResponse(bodies[i].m_collisionGroup, bodies[j].m_collisionGroup);
        if (response != RESPONSE_IGNORE)
          TestPair(bodies + i, bodies + j, response);
      }
  }

  void PhysicsSpace::Integrate(PhysicsBody &body)
  {
    float dt = m_timeStep;
    float orientation = body.GetOrientation();
    if (body.IsStatic())
    {
      // Static bodies still follow their velocity: moving platforms.
      body.m_position += body.m_velocity * dt;
      orientation += body.m_angularVelocity * dt;
    }
    else
    {
      // Velocity is updated before position, so the new velocity already moves the body in this
      // step. Force is divided by mass but gravity is not, so heavy and light bodies fall alike:
      // with direction (0, -1) and a step of 1/60, each step adds -10 to the vertical velocity.
      body.m_angularVelocity += body.m_torque * body.m_inverseInertia * dt;
      orientation += body.m_angularVelocity * dt;
      body.m_velocity += (body.m_force * body.m_inverseMass +
                          body.m_gravityDirection * GravityStrength * static_cast<float>(body.m_gravityOn)) *
                         dt;
      body.m_position += body.m_velocity * dt;
    }
    // The cached rotation is rebuilt only when the angle has changed, which spares bodies that do
    // not turn the work.
    if (orientation != body.GetOrientation())
      body.SetOrientation(orientation);
  }

  void PhysicsSpace::Step()
  {
    // Reached when a collision callback calls Step: the lock is still held then, and the manifold
    // list is being walked.
    if (m_locked)
    {
      Framework::Trace(Framework::TRACE_WARNING, "PhysicsSpace::Step: the space is already stepping");
      return;
    }
    m_locked = true;

    FindContacts();

    // Either way each pass covers the whole list before the next begins, so an impulse at one
    // contact can reach the neighbouring contacts in later passes. Manifolds with another response
    // are not solved but still reach the callback below.
    if (m_useBatchedSolver)
      m_contactSolver.Solve(m_manifolds, m_bodies.Count() > 0 ? BodyAt(0) : nullptr, m_bodies.Count(),
                            SolverIterations);
    else
      for (int iteration = 0; iteration < SolverIterations; ++iteration)
        for (PhysicsManifold &m : m_manifolds)
          if (m.m_response == RESPONSE_RESOLVE)
            m.ApplyImpulse();

    // Positions may change only after the last impulse pass, because the contact offsets cached
    // for the solver assume they stand still.
    for (PhysicsManifold &m : m_manifolds)
      if (m.m_response == RESPONSE_RESOLVE)
        m.PositionalCorrection();

    std::uint32_t count = m_bodies.Count();
    for (std::uint32_t i = 0; i < count; ++i)
      Integrate(*BodyAt(i));
    // A force or torque therefore lasts for one step and must be added again to keep acting. One
    // added by a callback comes after this reset and counts in the next step.
    for (std::uint32_t i = 0; i < count; ++i)
    {
      BodyAt(i)->m_force = Vec3();
      BodyAt(i)->m_torque = 0.0f;
    }

    // Callbacks run after integration, so they see the bodies' new positions and velocities, while
    // the manifold still holds the contact as it was found. The manifold pointer must not be kept
    // beyond the call.
    if (m_callback)
      for (PhysicsManifold &m : m_manifolds)
      {
        const PhysicsBody &a = *m.m_bodyA;
        const PhysicsBody &b = *m.m_bodyB;
        // An earlier callback of this same step may have removed one of the two bodies.
        if (a.m_removed || b.m_removed)
          continue;
        if (a.m_collisionCallback || b.m_collisionCallback)
          m_callback(a.m_userData, b.m_userData, m_userData, &m);
      }

    m_lastManifoldCount = static_cast<std::uint32_t>(m_manifolds.size());
    m_manifolds.clear();
    m_locked = false;
    // Flushed only after the manifolds are cleared, since filling the holes moves bodies that they
    // point to.
    if (m_pendingRemovals > 0)
      FlushRemovals();
  }

  bool PhysicsSpace::RayCast(RayCastRecord &record)
  {
    // The origin is given back exactly as it came, whatever the scale's rounding.
    Vec3 worldOrigin = record.m_origin;
    // The bodies are stored in physics units, so the origin has to be converted before the ray
    // caster starts from it.
    record.m_origin = worldOrigin / m_metreScale;
    m_rayCaster.Begin(record.m_origin, record.m_direction, record);
    record.m_hits.clear();
    record.m_space = m_userData;
    if (!IsValidCollisionGroup(record.m_collisionGroup))
      Framework::Trace(Framework::TRACE_WARNING, "PhysicsSpace::RayCast: no collision group %d, nothing hit",
                       record.m_collisionGroup);

    std::uint32_t count = m_bodies.Count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
      const PhysicsBody &body = *BodyAt(i);
      // Removed bodies remain in the pool until the step ends, so a ray cast from within a
      // callback has to pass over them.
      if (body.m_removed || GetCollisionResponse(record.m_collisionGroup, body.m_collisionGroup) == RESPONSE_IGNORE)
        continue;
      bool hit = false;
      if (body.GetShapeType() == SHAPE_RECTANGLE)
        hit = m_rayCaster.TestRectangle(body);
      else if (body.GetShapeType() == SHAPE_CIRCLE)
        hit = m_rayCaster.TestCircle(body);
      // Each entry is the centre of a body that was hit, in world units, not the point where the
      // ray meets it. Entries follow pool order, not distance.
      if (hit)
        record.m_hits.push_back(body.m_position * m_metreScale);
    }

    // Without a hit there is no nearest body to read, and the nearest fields are not written here.
    if (record.m_nearest && !record.m_hits.empty())
    {
      record.m_nearestPoint = m_rayCaster.GetNearestPoint() * m_metreScale;
      record.m_nearestUserData = m_rayCaster.GetNearestBody()->m_userData;
    }
    record.m_origin = worldOrigin;
    return !record.m_hits.empty();
  }
}
