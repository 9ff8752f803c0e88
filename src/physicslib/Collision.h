#pragma once

#include "physicslib/PhysicsManifold.h"

namespace VantorFizz
{
  struct PhysicsBody;

  // Each routine fills the manifold's normal, contact points, penetration and
  // count for its two bodies, and leaves the count 0 when they do not touch.
  void CollideCircleCircle(PhysicsManifold &m);
  void CollideCircleRectangle(PhysicsManifold &m); // A circle, B rectangle
  void CollideRectangleCircle(PhysicsManifold &m); // A rectangle, B circle
  void CollideRectangleRectangle(PhysicsManifold &m);

  using CollisionRoutine = void (*)(PhysicsManifold &);
  // Indexed [shape type of A][shape type of B] (0 rectangle, 1 circle).
  extern const CollisionRoutine CollisionTable[2][2];

  // Runs the table entry for the manifold's bodies (nothing for a shape whose
  // mass was never computed).
  void Collide(PhysicsManifold &m);

  // The signed distance of Q's deepest vertex in front of face i of P, and that
  // vertex's index.
  struct FaceSeparationResult
  {
    float m_separation;
    unsigned m_vertex;
  };
  FaceSeparationResult FaceSeparation(const PhysicsBody &p, const PhysicsBody &q, unsigned face);

  // The contact edge of the incident body near its vertex j, both ends brought
  // into the reference body's frame.
  struct IncidentEdgeResult
  {
    Vec3 m_start;
    Vec3 m_end;
  };
  IncidentEdgeResult IncidentEdge(const PhysicsBody &reference, const PhysicsBody &incident,
                                  unsigned referenceFace, unsigned j);
}
