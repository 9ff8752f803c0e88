#pragma once

#include "engine/math/Vec3.h"
#include "engine/memory/HandleManager.h"
#include "engine/memory/ObjectPool.h"
#include "modules/meta/Handle.h"
#include "physicslib/BroadPhase.h"
#include "physicslib/ContactSolver.h"
#include "physicslib/PhysicsBody.h"
#include "physicslib/PhysicsManifold.h"
#include "physicslib/PhysicsMaterial.h"
#include "physicslib/RayCastRecord.h"
#include "physicslib/RayCaster.h"

#include <cstdint>
#include <vector>

namespace VantorFizz
{
  using Framework::Handle;
  using Framework::Vec3;

  enum EShapeKind
  {
    KIND_RECTANGLE = 0,
    KIND_CIRCLE = 1,
  };

  // Receives (user data of A, user data of B, the space's user data, the
  // manifold) for every contact of a step that involves a body with its
  // callback flag set.
  using CollisionCallback = void (*)(std::uint32_t userDataA, std::uint32_t userDataB, void *spaceUserData,
                                     PhysicsManifold *manifold);

  // One simulated world. Lengths, positions, velocities and forces cross its
  // interface in world units and are kept divided by the metre scale;
  // rotations, angular values, gravity directions and contact data pass as
  // they are. Bodies are reached through Handles only: their records move.
  // Operations on a handle that names no body do nothing and read as zero.
  class PhysicsSpace
  {
  public:
    static constexpr std::uint32_t InitialBodyCapacity = 1000;

    static PhysicsSpace *Create(float timeStep, float metreScale);
    static void Delete(PhysicsSpace *space);

    PhysicsSpace(float timeStep, float metreScale);
    ~PhysicsSpace();
    PhysicsSpace(const PhysicsSpace &) = delete;
    PhysicsSpace &operator=(const PhysicsSpace &) = delete;

    void SetTimeStep(float timeStep) { m_timeStep = timeStep; }
    float GetTimeStep() const { return m_timeStep; }
    float GetMetreScale() const { return m_metreScale; }
    void SetUserData(void *userData) { m_userData = userData; }
    void *GetUserData() const { return m_userData; }
    void SetCollisionCallback(CollisionCallback callback) { m_callback = callback; }
    bool IsLocked() const { return m_locked; }

    // Kind 0 makes a width x height box, kind 1 a circle of radius `width`.
    // Returns Handle::null while the space is stepping, and for any other kind.
    Handle AddBody(int kind, const PhysicsMaterial *material, bool callback, const Vec3 &position, float width,
                   float height, float rotation, std::uint32_t userData);
    // During a step the body leaves at once for every caller (its handle names
    // nothing, no later callback of the step reports it) and its record is
    // freed when the step ends.
    void RemoveBody(Handle body);

    void AddBodyVelocity(Handle body, const Vec3 &velocity);
    void AddBodyForce(Handle body, const Vec3 &force);
    void AddBodyAngVelocity(Handle body, float angularVelocity);
    void AddBodyTorque(Handle body, float torque);
    void SetBodyVelocity(Handle body, const Vec3 &velocity);
    void SetBodyPosition(Handle body, const Vec3 &position);
    void SetBodyRotation(Handle body, float rotation);
    void SetBodyUpDirection(Handle body, const Vec3 &up);
    void SetBodyAngVelocity(Handle body, float angularVelocity);
    void SetBodyCollisionCallback(Handle body, bool callback);
    void SetBodyCollisionGroup(Handle body, int group);
    void SetBodyFriction(Handle body, float frictionScale);
    void SetBodyGravityDirection(Handle body, const Vec3 &direction);
    void SetBodyGravityOn(Handle body);
    void SetBodyGravityOff(Handle body);
    void SetBodySize(Handle body, float width, float height);

    Vec3 GetBodyPosition(Handle body) const;
    Vec3 GetBodyVelocity(Handle body) const;
    float GetBodyRotation(Handle body) const;
    float GetBodyAngVelocity(Handle body) const;
    Vec3 GetBodyGravityDirection(Handle body) const;
    int GetBodyCollisionGroup(Handle body) const;
    Vec3 GetBodyUpNormal(Handle body) const;
    int GetBodyVertexCount(Handle body) const;
    Vec3 GetBodyVertex(Handle body, unsigned index) const;

    // The normal as seen from the body whose user data is `userData`.
    static Vec3 GetCollisionNormal(std::uint32_t userData, const PhysicsManifold *manifold);
    // The first contact point, in physics units.
    static Vec3 GetCollisionPoint(const PhysicsManifold *manifold);

    void Step();
    bool RayCast(RayCastRecord &record);

    std::uint32_t GetBodyCount() const { return m_bodies.Count(); }
    std::uint32_t GetManifoldCount() const { return m_lastManifoldCount; }

    // Null for a handle that names no live body.
    PhysicsBody *GetBody(Handle body);
    const PhysicsBody *GetBody(Handle body) const;
    // Slot i of the pool, i below GetBodyCount().
    const PhysicsBody &GetBodyAt(std::uint32_t i) const { return *m_bodies.GetAs<PhysicsBody>(i); }

    // Off walks every pair of bodies; on (the default) tests only pairs whose
    // bounds touch. Both find the same contacts in the same order.
    void SetBroadPhase(bool on) { m_useBroadPhase = on; }
    bool GetBroadPhase() const { return m_useBroadPhase; }
    // On (the default) the impulse iterations run several independent
    // manifolds side by side; off they walk the list one manifold at a time.
    // Both give the same results to the bit.
    void SetBatchedSolver(bool on) { m_useBatchedSolver = on; }
    bool GetBatchedSolver() const { return m_useBatchedSolver; }

  private:
    PhysicsBody *BodyAt(std::uint32_t i) { return m_bodies.GetAs<PhysicsBody>(i); }
    void FreeBody(PhysicsBody *body);
    void FindContacts();
    void TestPair(PhysicsBody *a, PhysicsBody *b, int response);
    void Integrate(PhysicsBody &body);
    void FlushRemovals();

    float m_timeStep;
    float m_metreScale;
    bool m_locked = false;
    CollisionCallback m_callback = nullptr;
    void *m_userData = nullptr;
    Framework::ObjectPool m_bodies;
    Framework::HandleManager m_handles;
    std::vector<PhysicsManifold> m_manifolds;
    RayCaster m_rayCaster;
    std::uint32_t m_lastManifoldCount = 0;

    bool m_useBroadPhase = true;
    BroadPhase m_broadPhase;
    std::vector<BroadPhase::Pair> m_pairs;
    bool m_useBatchedSolver = true;
    ContactSolver m_contactSolver;
    std::uint32_t m_pendingRemovals = 0;
  };
}
