#pragma once

#include "engine/core/ISystem.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "modules/meta/Handle.h"
#include "physicslib/PhysicsMaterial.h"
#include "physicslib/RayCastRecord.h"
#include "systems/physics/PhysicsDebugData.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VantorFizz
{
  class PhysicsSpace;
  struct PhysicsManifold;
}

namespace Framework
{
  class GameObject;
  class GameSpace;

  // Connects the engine to the physics library: named materials and
  // collision groups, one physics world per game space made on demand, one
  // step per frame, contacts turned into "OnCollision" on both objects, ray
  // casts and the debug drawing. Every body operation takes the game space
  // the body lives in; a space without a physics world, or a handle that
  // names no body, does nothing and reads as zero.
  class VantorPhysics : public ISystem
  {
  public:
    static constexpr float s_timeStep = 0.0167f;
    static constexpr float s_metreScale = 32.0f;
    // Win32 virtual-key code of F11, which switches the debug drawing.
    static constexpr unsigned s_debugKey = 122;

    using RayHit = std::pair<float, Handle>;

    VantorPhysics();
    ~VantorPhysics() override;

    void RegisterComponents() override;
    void Initialize() override;
    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "VantorPhysics"; }
    void *GetDebugData() override { return &m_statistics; }

    // Spaces.
    void CreateSpace(GameSpace *space);
    void DeleteSpace(VantorFizz::PhysicsSpace *physicsSpace);
    void SetTimeStep(GameSpace *space, float timeStep);

    // Bodies. AddBody refuses while the owner's space is stepping.
    Handle AddBody(GameObject *owner, int shapeKind, const VantorFizz::PhysicsMaterial *material, bool callback,
                   float x, float y, float z, float width, float height, float rotation);
    void RemoveBody(GameSpace *space, Handle body);
    VantorFizz::PhysicsMaterial *GetMaterial(const std::string &name);
    void SetBodyCollisionGroup(GameSpace *space, Handle body, const std::string &group);
    std::string GetBodyCollisionGroup(GameSpace *space, Handle body);
    void SetBodySize(GameSpace *space, Handle body, float width, float height);

    void AddBodyVelocity(GameSpace *space, Handle body, const Vec3 &velocity);
    void AddBodyForce(GameSpace *space, Handle body, const Vec3 &force);
    void AddBodyAngVelocity(GameSpace *space, Handle body, float angularVelocity);
    void AddBodyTorque(GameSpace *space, Handle body, float torque);
    void SetBodyVelocity(GameSpace *space, Handle body, const Vec3 &velocity);
    void SetBodyPosition(GameSpace *space, Handle body, const Vec3 &position);
    void SetBodyRotation(GameSpace *space, Handle body, float rotation);
    void SetBodyUpDirection(GameSpace *space, Handle body, const Vec3 &up);
    void SetBodyAngVelocity(GameSpace *space, Handle body, float angularVelocity);
    void SetBodyCollisionCallback(GameSpace *space, Handle body, bool callback);
    void SetBodyFriction(GameSpace *space, Handle body, float frictionScale);
    void SetBodyGravityDirection(GameSpace *space, Handle body, const Vec3 &direction);
    void SetBodyGravityOn(GameSpace *space, Handle body);
    void SetBodyGravityOff(GameSpace *space, Handle body);
    Vec3 GetBodyPosition(GameSpace *space, Handle body);
    Vec3 GetBodyVelocity(GameSpace *space, Handle body);
    float GetBodyRotation(GameSpace *space, Handle body);
    float GetBodyAngVelocity(GameSpace *space, Handle body);
    Vec3 GetBodyGravityDirection(GameSpace *space, Handle body);
    Vec3 GetBodyUpNormal(GameSpace *space, Handle body);
    int GetBodyVertexCount(GameSpace *space, Handle body);
    Vec3 GetBodyVertex(GameSpace *space, Handle body, unsigned index);
    Vec3 GetCollisionNormal(GameSpace *space, std::uint32_t owner, const VantorFizz::PhysicsManifold *manifold);
    Vec3 GetCollisionPoint(GameSpace *space, const VantorFizz::PhysicsManifold *manifold);

    // Ray casts. The record's space field names the GameSpace to cast in.
    bool RayCast(VantorFizz::RayCastRecord &record);
    // Casts rayCount parallel rays spread over width across the direction and
    // appends (distance, object) for each ray that hit; returns whether the
    // last ray hit.
    bool WideRayCast(const Vec3 &origin, const Vec3 &direction, GameSpace *space, int width, int collisionGroup,
                     std::vector<RayHit> &hits, int rayCount);
    void RecordRayCast(GameSpace *space, VantorFizz::RayCastRecord &record);

    // The space's collision callback: "OnCollision" on A with B's handle,
    // then on B with A's.
    static void OnCollisionCallback(std::uint32_t userDataA, std::uint32_t userDataB, void *space,
                                    VantorFizz::PhysicsManifold *manifold);

    bool GetDebugDraw() const { return m_debugDraw; }
    void SetDebugDraw(bool on);
    // What the last debug pass drew; a renderer draws these after the world.
    const PhysicsDebugDrawing &GetDebugDrawing() const { return m_drawing; }

    std::unordered_map<std::string, VantorFizz::PhysicsMaterial> m_materials;
    std::unordered_map<std::string, int> m_groups;
    std::unordered_map<int, std::string> m_groupNames;
    std::vector<std::array<float, 4>> m_segments;
    std::vector<std::array<float, 4>> m_rays;
    std::vector<Vec3> m_hitPoints;
    bool m_debugDraw = false;
    PhysicsStatistics m_statistics;

  private:
    VantorFizz::PhysicsSpace *PhysicsOf(GameSpace *space) const;
    void DrawSpace(GameSpace &space);
    void DrawLine(const Vec3 &from, const Vec3 &to);

    PhysicsDebugDrawing m_drawing;
    Vec4 m_colour{1.0f, 1.0f, 1.0f, 1.0f};
  };

  extern VantorPhysics *g_Physics;
}
