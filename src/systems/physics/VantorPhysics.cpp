/*
 * Connects game spaces to the physics library. A space gets its PhysicsSpace when its first body
 * is added, Update steps the spaces that are not paused, and the library reports contacts to
 * OnCollisionCallback, which passes them to the hooks of both objects. The body functions forward
 * to the space's PhysicsSpace, and without one they do nothing or return a neutral value. For
 * debugging, RecordRayCast queues rays while drawing is on, and the message that the world is
 * drawn turns them, the colliders and their contacts into plain records in m_drawing.
 */
#include "systems/physics/VantorPhysics.h"

#include "components/physics/BoxCollider.h"
#include "components/physics/CircleCollider.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/Assert.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsSpace.h"
#include "systems/graphics/Surface.h"
#include "systems/input/InputManager.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <cmath>

namespace Framework
{
  VantorPhysics *g_Physics = nullptr;

  namespace
  {
    const char *const s_physicsSource = "systems/physics/VantorPhysics";

    const Vec4 s_red(1.0f, 0.0f, 0.0f, 1.0f);
    const Vec4 s_green(0.0f, 1.0f, 0.0f, 1.0f);
    const Vec4 s_yellow(1.0f, 1.0f, 0.0f, 1.0f);

    // Rotates about the z axis by an angle in radians and leaves z alone: (1, 0) turned by half of
    // pi becomes (0, 1).
    Vec3 Turn(const Vec3 &v, float angle)
    {
      float c = std::cos(angle);
      float s = std::sin(angle);
      return Vec3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
    }
  }

  VantorPhysics::VantorPhysics() { g_Physics = this; }

  // Clears the global only if it still names this object, so a newer instance stays registered.
  VantorPhysics::~VantorPhysics()
  {
    if (g_Physics == this)
      g_Physics = nullptr;
  }

  void VantorPhysics::RegisterComponents()
  {
    // The factory is given the addresses of these creators, so they are static and outlive the
    // call.
    static ComponentCreatorType<Transform> transform(EComponent::Transform);
    static ComponentCreatorType<BoxCollider> box(EComponent::BoxCollider);
    static ComponentCreatorType<CircleCollider> circle(EComponent::CircleCollider);
    if (!g_Factory)
      return;
    g_Factory->AddComponentCreator(&transform, GET_TYPE(Transform));
    g_Factory->AddComponentCreator(&box, GET_TYPE(BoxCollider));
    g_Factory->AddComponentCreator(&circle, GET_TYPE(CircleCollider));
  }

  void VantorPhysics::Initialize()
  {
    using VantorFizz::PhysicsMaterial;
    // Starting over drops the materials that GetMaterial added, and pointers it handed out earlier
    // do not survive this.
    m_materials.clear();
    m_materials["Wood"] = PhysicsMaterial{3.0f, 0.0f, 0.8f, 4.0f};
    m_materials["Iron"] = PhysicsMaterial{1.5f, 0.8f, 0.6f, 0.3f};
    m_materials["Steel"] = PhysicsMaterial{1.3f, 0.8f, 0.3f, 0.15f};
    m_materials["Fluff"] = PhysicsMaterial{0.3f, 0.2f, 0.4f, 0.1f};
    m_materials["Bounce"] = PhysicsMaterial{0.3f, 4.0f, 0.3f, 0.15f};
    m_materials["Static"] = PhysicsMaterial{0.0f, 0.2f, 1.0f, 1.0f};
    m_materials["NoBounce"] = PhysicsMaterial{10.0f, -1.0f, 1.0f, 1.0f};

    // The position in this table is the group id, so the order must follow the ids in
    // CollisionGroups.h, and a new group needs its name at the matching place.
    static const char *const names[] = {"NonCollide",    "Collide",       "Resolve",       "Player1",
                                        "Player2",       "Player3",       "Player4",       "Player1Weapon",
                                        "Player2Weapon", "Player3Weapon", "Player4Weapon", "Item",
                                        "PlayerHitOnly", "Static",        "RayCast"};
    m_groups.clear();
    m_groupNames.clear();
    for (int id = 0; id < VantorFizz::GROUP_COUNT; ++id)
    {
      m_groups[names[id]] = id;
      // A ray's group is never a body's, so it has no name to report.
      if (id != VantorFizz::GROUP_RAYCAST)
        m_groupNames[id] = names[id];
    }
    m_debugDraw = false;
  }

  void VantorPhysics::Update(float)
  {
    // IsPressed is true only on the edge, so holding the key toggles the drawing once.
    if (g_InputManager && Keyboard::IsPressed(s_debugKey))
      SetDebugDraw(!m_debugDraw);
    if (!g_Engine)
      return;
    // Collision handlers may create spaces; step the list as it stood.
    std::vector<GameSpace *> spaces = g_Engine->GetSpaces();
    // A space whose physics space has not been created yet is passed over.
    for (GameSpace *space : spaces)
      if (space->m_physicsSpace && !space->GetPaused())
        space->m_physicsSpace->Step();
  }

  void VantorPhysics::SetDebugDraw(bool on)
  {
    m_debugDraw = on;
    // The queued rays go too. DrawSpace, which normally empties them, no longer runs while drawing
    // is off, and they would reappear as stale lines at the next switch on.
    if (!on)
    {
      m_segments.clear();
      m_rays.clear();
      m_hitPoints.clear();
      m_drawing.Clear();
    }
  }

  void VantorPhysics::ReceiveMessage(Message *message)
  {
    if (!message || message->m_id != MSG_WORLD_DRAWN || !m_debugDraw || !g_Engine)
      return;
    // Cleared once for the whole pass, because each space appends to the same drawing.
    m_drawing.Clear();
    for (GameSpace *space : g_Engine->GetSpaces())
    {
      // The first space that has not started ends the pass, so those after it in the list are not
      // drawn either.
      if (!space->m_started)
        break;
      DrawSpace(*space);
    }
  }

  // m_colour works as a pen: it applies to every line until it is set again, so callers set it
  // first.
  void VantorPhysics::DrawLine(const Vec3 &from, const Vec3 &to) { m_drawing.m_lines.push_back({from, to, m_colour}); }

  // Appends one space's bodies and contacts to the drawing, then the queued rays and hit points.
  // The queues are not kept per space: they are drawn along with the first space of the pass and
  // are empty for the rest.
  void VantorPhysics::DrawSpace(GameSpace &space)
  {
    if (VantorFizz::PhysicsSpace *physics = space.m_physicsSpace)
    {
      m_statistics.m_bodyCount = static_cast<int>(physics->GetBodyCount());
      m_statistics.m_manifoldCount = static_cast<int>(physics->GetManifoldCount());
    }
    else
      m_statistics = PhysicsStatistics();

    if (ObjectPool *boxes = space.GetComponentPool(EComponent::BoxCollider))
    {
      for (std::uint32_t i = 0; i < boxes->Count(); ++i)
      {
        BoxCollider &box = *boxes->GetAs<BoxCollider>(i);
        Vec3 p = box.GetPosition();
        m_colour = s_red;
        DrawLine(p, p + box.GetVelocity() * 0.5f);
        // Contacts lie in the list as pairs, the normal and then the point, hence the step of 2; c
        // + 1 < size() keeps the read inside the list even if its length is odd. The point is
        // multiplied by the scale that was also given to the physics space, and the line runs 20
        // units against the normal.
        for (std::size_t c = 0; c + 1 < box.m_contacts.size(); c += 2)
        {
          Vec3 n = box.m_contacts[c];
          Vec3 point = box.m_contacts[c + 1] * s_metreScale;
          m_colour = s_green;
          DrawLine(point, point - n * 20.0f);
        }
        // Emptied once drawn, so the next pass does not repeat these contacts.
        box.m_contacts.clear();
        m_colour = s_yellow;
        float rotation = box.GetRotation();
        Vec3 corners[4];
        // Turned about the body's own centre first and then moved. The other way round, the box
        // would swing about the world origin.
        for (unsigned v = 0; v < 4; ++v)
          corners[v] = Turn(box.GetVertex(v), rotation) + p;
        // The remainder closes the outline: corner 3 joins back to corner 0.
        for (unsigned v = 0; v < 4; ++v)
          DrawLine(corners[v], corners[(v + 1) % 4]);
      }
    }
    if (ObjectPool *circles = space.GetComponentPool(EComponent::CircleCollider))
    {
      for (std::uint32_t i = 0; i < circles->Count(); ++i)
      {
        CircleCollider &circle = *circles->GetAs<CircleCollider>(i);
        Vec3 p = circle.GetPosition();
        m_colour = s_red;
        DrawLine(p, p + circle.GetVelocity() * 0.5f);
        // m_width serves as the radius, and the pen is still the red of the velocity line.
        m_drawing.m_circles.push_back({p, circle.m_width, m_colour});
      }
    }
    // No colour is set here, so segments and rays take the last one used: red if this space has a
    // circle, yellow if it has only boxes.
    for (const auto &segment : m_segments)
      DrawLine(Vec3(segment[0], segment[1], 0.0f), Vec3(segment[2], segment[3], 0.0f));
    for (const auto &ray : m_rays)
      m_drawing.m_rays.push_back({Vec3(ray[0], ray[1], 0.0f), Vec3(ray[2], ray[3], 0.0f), m_colour});
    m_colour = s_yellow;
    // Each hit point is marked by a square 20 units wide centred on it.
    static const Vec3 square[4] = {Vec3(10, 10, 0), Vec3(-10, 10, 0), Vec3(-10, -10, 0), Vec3(10, -10, 0)};
    for (const Vec3 &hit : m_hitPoints)
      for (unsigned v = 0; v < 4; ++v)
        DrawLine(hit + square[v], hit + square[(v + 1) % 4]);
    m_segments.clear();
    m_rays.clear();
    m_hitPoints.clear();
  }

  // The one place where a null space and a space without physics are both turned into null, so the
  // functions that forward to a body need a single test.
  VantorFizz::PhysicsSpace *VantorPhysics::PhysicsOf(GameSpace *space) const
  {
    return space ? space->m_physicsSpace : nullptr;
  }

  // Does nothing when the space already has physics, so AddBody can call it every time.
  void VantorPhysics::CreateSpace(GameSpace *space)
  {
    if (!space || space->m_physicsSpace)
      return;
    VantorFizz::PhysicsSpace *physics = VantorFizz::PhysicsSpace::Create(s_timeStep, s_metreScale);
    physics->SetCollisionCallback(&VantorPhysics::OnCollisionCallback);
    // The collision callback is static and has no object of its own; it gets the game space back
    // through this pointer.
    physics->SetUserData(space);
    // A space that is already paused starts with a time step of zero.
    if (space->GetPaused())
      physics->SetTimeStep(0.0f);
    space->m_physicsSpace = physics;
  }

  // Only the physics object is destroyed. The game space's own pointer is not reset here, so its
  // owner must clear it, since PhysicsOf and CreateSpace both judge by that pointer.
  void VantorPhysics::DeleteSpace(VantorFizz::PhysicsSpace *physicsSpace)
  {
    if (physicsSpace)
      VantorFizz::PhysicsSpace::Delete(physicsSpace);
  }

  void VantorPhysics::SetTimeStep(GameSpace *space, float timeStep)
  {
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))
      physics->SetTimeStep(timeStep);
  }

  // Adds a body for the owner, creating the physics space of the owner's game space if needed. A
  // null material means a default-constructed one. The owner's handle value goes along as user
  // data, which collisions and ray hits later turn back into a Handle.
  Handle VantorPhysics::AddBody(GameObject *owner, int shapeKind, const VantorFizz::PhysicsMaterial *material,
                                bool callback, float x, float y, float z, float width, float height, float rotation)
  {
    Handle handle = Handle::null;
    if (owner && owner->m_space)
    {
      CreateSpace(owner->m_space);
      VantorFizz::PhysicsMaterial fallback;
      handle = owner->m_space->m_physicsSpace->AddBody(shapeKind, material ? material : &fallback, callback,
                                                      Vec3(x, y, z), width, height, rotation, owner->m_self.Value());
    }
    // Reached with a null handle also when the owner is null or belongs to no space. The null
    // handle is still returned, so callers have to expect it.
    if (handle == Handle::null)
      AssertPrint("handle == Handle::null", s_physicsSource, __LINE__,
                  "Null handle returned from Physics! You're probably creating a physics body when you shouldn't be!");
    return handle;
  }

  void VantorPhysics::RemoveBody(GameSpace *space, Handle body)
  {
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))
      physics->RemoveBody(body);
  }

  // Returns the stored entry itself, so a change made through the pointer shows in every later
  // lookup of that name.
  VantorFizz::PhysicsMaterial *VantorPhysics::GetMaterial(const std::string &name)
  {
    // An unknown name gets (and keeps) the default material.
    return &m_materials.try_emplace(name).first->second;
  }

  void VantorPhysics::SetBodyCollisionGroup(GameSpace *space, Handle body, const std::string &group)
  {
    // An unknown group name leaves the body in the group it had.
    auto found = m_groups.find(group);
    if (found == m_groups.end())
      return;
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))
      physics->SetBodyCollisionGroup(body, found->second);
  }

  std::string VantorPhysics::GetBodyCollisionGroup(GameSpace *space, Handle body)
  {
    VantorFizz::PhysicsSpace *physics = PhysicsOf(space);
    // The body is looked up first, so a handle that names no body gives an empty string and no
    // group is asked for.
    if (!physics || !physics->GetBody(body))
      return std::string();
    return m_groupNames[physics->GetBodyCollisionGroup(body)];
  }

  void VantorPhysics::SetBodySize(GameSpace *space, Handle body, float width, float height)
  {
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))
      physics->SetBodySize(body, width, height);
  }

// Defines a forwarder whose name is also the name of the PhysicsSpace method it calls. A new one
// therefore needs that method, with the body as its first argument, and a matching declaration in
// the class. Without a physics space the call is dropped.
#define QUORVIK_PHYSICS_SET(Name, Type)                                   \
  void VantorPhysics::Name(GameSpace *space, Handle body, Type value)     \
  {                                                                       \
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))             \
      physics->Name(body, value);                                         \
  }
// Zero is the answer when the space has no physics; a handle that names no body is left to the
// library.
#define QUORVIK_PHYSICS_GET(Name, Type, Zero)                             \
  Type VantorPhysics::Name(GameSpace *space, Handle body)                 \
  {                                                                       \
    VantorFizz::PhysicsSpace *physics = PhysicsOf(space);                 \
    return physics ? physics->Name(body) : Zero;                          \
  }

  QUORVIK_PHYSICS_SET(AddBodyVelocity, const Vec3 &)
  QUORVIK_PHYSICS_SET(AddBodyForce, const Vec3 &)
  QUORVIK_PHYSICS_SET(AddBodyAngVelocity, float)
  QUORVIK_PHYSICS_SET(AddBodyTorque, float)
  QUORVIK_PHYSICS_SET(SetBodyVelocity, const Vec3 &)
  QUORVIK_PHYSICS_SET(SetBodyPosition, const Vec3 &)
  QUORVIK_PHYSICS_SET(SetBodyRotation, float)
  QUORVIK_PHYSICS_SET(SetBodyUpDirection, const Vec3 &)
  QUORVIK_PHYSICS_SET(SetBodyAngVelocity, float)
  QUORVIK_PHYSICS_SET(SetBodyCollisionCallback, bool)
  QUORVIK_PHYSICS_SET(SetBodyFriction, float)
  QUORVIK_PHYSICS_SET(SetBodyGravityDirection, const Vec3 &)
  QUORVIK_PHYSICS_GET(GetBodyPosition, Vec3, Vec3())
  QUORVIK_PHYSICS_GET(GetBodyVelocity, Vec3, Vec3())
  QUORVIK_PHYSICS_GET(GetBodyRotation, float, 0.0f)
  QUORVIK_PHYSICS_GET(GetBodyAngVelocity, float, 0.0f)
  QUORVIK_PHYSICS_GET(GetBodyGravityDirection, Vec3, Vec3())
  QUORVIK_PHYSICS_GET(GetBodyUpNormal, Vec3, Vec3())
  QUORVIK_PHYSICS_GET(GetBodyVertexCount, int, 0)

#undef QUORVIK_PHYSICS_SET
#undef QUORVIK_PHYSICS_GET

  void VantorPhysics::SetBodyGravityOn(GameSpace *space, Handle body)
  {
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))
      physics->SetBodyGravityOn(body);
  }

  void VantorPhysics::SetBodyGravityOff(GameSpace *space, Handle body)
  {
    if (VantorFizz::PhysicsSpace *physics = PhysicsOf(space))
      physics->SetBodyGravityOff(body);
  }

  // Written out because the vertex index is one argument more than the macro passes on.
  Vec3 VantorPhysics::GetBodyVertex(GameSpace *space, Handle body, unsigned index)
  {
    VantorFizz::PhysicsSpace *physics = PhysicsOf(space);
    return physics ? physics->GetBodyVertex(body, index) : Vec3();
  }

  // The space is not used: the manifold and the owner's user data are enough to find the normal.
  Vec3 VantorPhysics::GetCollisionNormal(GameSpace *, std::uint32_t owner, const VantorFizz::PhysicsManifold *manifold)
  {
    return VantorFizz::PhysicsSpace::GetCollisionNormal(owner, manifold);
  }

  Vec3 VantorPhysics::GetCollisionPoint(GameSpace *, const VantorFizz::PhysicsManifold *manifold)
  {
    return VantorFizz::PhysicsSpace::GetCollisionPoint(manifold);
  }

  bool VantorPhysics::RayCast(VantorFizz::RayCastRecord &record)
  {
    // m_space is an untyped pointer and must hold a GameSpace, not a PhysicsSpace, as WideRayCast
    // fills it.
    VantorFizz::PhysicsSpace *physics = PhysicsOf(static_cast<GameSpace *>(record.m_space));
    if (!physics)
      return false;
    return physics->RayCast(record);
  }

  // Casts rayCount parallel rays side by side across width, all in the same direction. Each ray
  // that hits appends its distance and the struck object's handle to hits. The list is not cleared
  // first, so earlier entries stay, and one object can appear several times when several rays
  // strike it.
  bool VantorPhysics::WideRayCast(const Vec3 &origin, const Vec3 &direction, GameSpace *space, int width,
                                  int collisionGroup, std::vector<RayHit> &hits, int rayCount)
  {
    if (rayCount <= 0)
      return false;
    // (d.y, -d.x), normalised.
    Vec3 perpendicular = direction.GetNormal();
    // One ray has no spread to divide: it runs down the middle.
    float step = rayCount > 1 ? static_cast<float>(width / (rayCount - 1)) : 0.0f;
    // Starts half the width to one side and walks across. With width 40 and 5 rays the step is 10,
    // and the rays start at offsets 20, 10, 0, -10 and -20 along the perpendicular.
    Vec3 rayOrigin = rayCount > 1 ? origin + perpendicular * (static_cast<float>(width) * 0.5f) : origin;
    bool hit = false;
    // The origin moves in the loop header, so a ray that misses and takes the continue still
    // shifts the next one.
    for (int i = 0; i < rayCount; ++i, rayOrigin -= perpendicular * step)
    {
      VantorFizz::RayCastRecord record;
      record.m_origin = rayOrigin;
      record.m_direction = direction;
      // Asks for the nearest hit, which fills the point and user data read below and selects the
      // segment form in RecordRayCast.
      record.m_nearest = true;
      record.m_collisionGroup = collisionGroup;
      record.m_space = space;
      hit = RayCast(record);
      if (!hit)
        continue;
      RecordRayCast(space, record);
      // Measured from this ray's own origin, not from the centre of the fan.
      hits.emplace_back((record.m_nearestPoint - rayOrigin).Length(), Handle(record.m_nearestUserData));
    }
    return hit;
  }

  // Shows a finished cast and, while debug drawing is on, queues it for the next pass. A nearest
  // record must have hit something, because its nearest point is used without a test; WideRayCast
  // calls this only after a hit.
  void VantorPhysics::RecordRayCast(GameSpace *, VantorFizz::RayCastRecord &record)
  {
    // A nearest hit shows at once, debug drawing or not: the laser is seen by
    // this line, drawn over the frame in the current surface colour.
    if (record.m_nearest)
    {
      const Vec3 &from = record.m_origin, &to = record.m_nearestPoint;
      const Vec2 a = Surface::WorldToScreen(from.x, from.y, from.z), b = Surface::WorldToScreen(to.x, to.y, to.z);
      Surface::DrawLine(a.x, a.y, b.x, b.y);
    }
    // Only the debug pass empties these lists, so they fill only while it runs.
    if (!m_debugDraw)
      return;
    if (record.m_nearest)
    {
      // Four floats giving the start and the end of the segment; z is not kept, and DrawSpace puts
      // 0 in its place.
      m_segments.push_back({record.m_origin.x, record.m_origin.y, record.m_nearestPoint.x, record.m_nearestPoint.y});
      return;
    }
    m_hitPoints.insert(m_hitPoints.end(), record.m_hits.begin(), record.m_hits.end());
    // Also four floats, but the last two are the direction, not an end point.
    m_rays.push_back({record.m_origin.x, record.m_origin.y, record.m_direction.x, record.m_direction.y});
  }

  // Called by the library for a contact, with the user data that AddBody stored for each body. A
  // is told first and B second, and each handler receives the other object's handle and the
  // manifold as an untyped pointer. An object without an OnCollision hook is passed over. By the
  // time B's handler runs, the handle it gets for A may no longer lead to an object, so the
  // handler has to resolve it before use.
  void VantorPhysics::OnCollisionCallback(std::uint32_t userDataA, std::uint32_t userDataB, void *spaceData,
                                          VantorFizz::PhysicsManifold *manifold)
  {
    auto *space = static_cast<GameSpace *>(spaceData);
    if (!space)
      return;
    Handle a(userDataA);
    Handle b(userDataB);
    // Resolved again for B: A's handlers may have moved or removed objects.
    if (GameObject *objectA = space->GetObject(a))
      if (objectA->GetHooks().Find("OnCollision"))
        objectA->GetHooks().Call(Events::OnCollision, b, static_cast<void *>(manifold));
    if (GameObject *objectB = space->GetObject(b))
      if (objectB->GetHooks().Find("OnCollision"))
        objectB->GetHooks().Call(Events::OnCollision, a, static_cast<void *>(manifold));
  }
}
