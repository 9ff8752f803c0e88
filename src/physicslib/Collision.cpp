/*
 * Finds where two bodies touch and writes the contact count, points, penetration and a normal
 * pointing from A to B into their manifold. Collide picks one of four routines by the two shape
 * types through CollisionTable. Tests against a box run in that box's own frame, where its
 * vertices and normals need no turning, and the results are turned back to world space at the end.
 * Two boxes are compared face by face; the face with the least overlap becomes the reference, and
 * an edge of the other box is clipped against it. The normal and penetration describe a contact
 * only while the count is above 0.
 */
#include "physicslib/Collision.h"

#include "physicslib/Circle.h"
#include "physicslib/PhysicsBody.h"
#include "physicslib/Rectangle.h"

#include <limits>

namespace VantorFizz
{
  namespace
  {
    constexpr float FloatMax = std::numeric_limits<float>::max();
    // Deep overlaps are answered with a bounded push, so that a box spawned
    // inside another is not shot across the arena.
    constexpr float MaxBoxPenetration = 2.0f;
    constexpr float SnapLimit = 0.0005f;

    // The casts in Radius and Box are unchecked: they rely on the caller having matched the
    // routine to the shape types, as Collide does through the table.
    float Radius(const PhysicsBody &body) { return static_cast<const Circle &>(*body.m_shape).GetRadius(); }
    const Rectangle &Box(const PhysicsBody &body) { return static_cast<const Rectangle &>(*body.m_shape); }

    // Both comparisons are strict, so 0.0004 becomes 0 while a value equal to the limit is kept.
    float Snap(float value) { return (value > -SnapLimit && value < SnapLimit) ? 0.0f : value; }
  }

  void CollideCircleCircle(PhysicsManifold &m)
  {
    const PhysicsBody &a = *m.m_bodyA;
    const PhysicsBody &b = *m.m_bodyB;
    float radiusA = Radius(a);
    float r = radiusA + Radius(b);
    Vec3 n = b.m_position - a.m_position;
    float d = n.Length();
    // Circles that just touch (d == r) still count as a contact, with penetration 0.
    if (d > r)
    {
      m.m_contactCount = 0;
      return;
    }
    m.m_penetration = r - d;
    n.Normalize(); // concentric circles keep a zero normal
    m.m_contactCount = 1;
    // radiusA minus the penetration equals d minus B's radius, so the point lies on B's rim. With
    // radii 2 and 1 and centres 2.5 apart, the penetration is 0.5 and the point sits 1.5 from A's
    // centre.
    m.m_contacts[0] = a.m_position + n * (radiusA - m.m_penetration);
    m.m_normal = n;
  }

  // Looks for the box face the circle's centre is furthest in front of, then decides whether the
  // centre lies beside that face or past one of its two ends. The normal points from the circle to
  // the box in each case.
  void CollideCircleRectangle(PhysicsManifold &m)
  {
    const PhysicsBody &a = *m.m_bodyA;
    const PhysicsBody &b = *m.m_bodyB;
    m.m_contactCount = 0;
    if (a.IsStatic() && b.IsStatic())
      return;

    const Rectangle &box = Box(b);
    const Rotation &rotation = b.GetRotation();
    float radius = Radius(a);
    // From here on the circle's centre is in the box's frame, so vertices and normals are used as
    // stored.
    Vec3 c = rotation.ApplyInverse(a.m_position - b.m_position);

    float separation = -FloatMax;
    unsigned face = 0;
    unsigned count = box.GetVertexCount();
    for (unsigned i = 0; i < count; ++i)
    {
      float s = box.GetNormal(i).Dot(c - box.GetVertex(i));
      // One face further away than the radius is enough to rule out contact; the count is already
      // 0.
      if (s > radius)
        return;
      // With the centre inside the box every separation is negative, and the largest one marks the
      // face nearest to the centre.
      if (s > separation)
      {
        separation = s;
        face = i;
      }
    }

    // Face i runs from vertex i to vertex i + 1; the modulo closes the loop at the last face.
    Vec3 va = box.GetVertex(face);
    Vec3 vb = box.GetVertex((face + 1) % count);
    Vec3 e = vb - va;
    float d1 = e.Dot(c - va);
    float d2 = e.Dot(c - vb);

    // Beside a corner the distance to the vertex is not compared with the
    // radius, so the penetration may come out negative; the solver treats it
    // as a touching contact.
    auto corner = [&](const Vec3 &vertex) {
      // For a box corner at (1, 1) and a circle of radius 1 centred at (1.9, 1.9), both faces are
      // 0.9 away and pass the test, but the corner is about 1.27 away, giving roughly -0.27.
      m.m_penetration = radius - (c - vertex).Length();
      Vec3 n = rotation.Apply(vertex - c);
      m.m_normal = n.Normalize();
      m.m_contacts[0] = rotation.Apply(vertex) + b.m_position;
    };
    if (d1 <= 0.0f && d2 <= 0.0f)
      corner(va);
    else if (d1 > 0.0f && d2 > 0.0f)
      corner(vb);
    else
    {
      const Vec3 &normal = box.GetNormal(face);
      m.m_penetration = radius - separation;
      m.m_normal = -rotation.Apply(normal);
      // The point is the circle's deepest one, a radius from its centre against the face normal.
      m.m_contacts[0] = rotation.Apply(c - normal * radius) + b.m_position;
    }
    m.m_contactCount = 1;
  }

  // Runs the circle-rectangle routine on a manifold with the bodies exchanged and copies the
  // result back. The normal is negated so that it still points from this manifold's A to its B.
  void CollideRectangleCircle(PhysicsManifold &m)
  {
    PhysicsManifold swapped;
    swapped.m_bodyA = m.m_bodyB;
    swapped.m_bodyB = m.m_bodyA;
    CollideCircleRectangle(swapped);
    m.m_contactCount = swapped.m_contactCount;
    m.m_normal = -swapped.m_normal;
    m.m_penetration = swapped.m_penetration;
    m.m_contacts[0] = swapped.m_contacts[0];
    if (swapped.m_contactCount == 2)
      m.m_contacts[1] = swapped.m_contacts[1];
  }

  FaceSeparationResult FaceSeparation(const PhysicsBody &p, const PhysicsBody &q, unsigned face)
  {
    const Rectangle &boxP = Box(p);
    const Rectangle &boxQ = Box(q);
    const Rotation &rotationP = p.GetRotation();
    const Rotation &rotationQ = q.GetRotation();
    const Vec3 &normal = boxP.GetNormal(face);
    // The face plane's distance from P's origin along the normal; subtracting it turns a
    // projection into a signed distance from the face.
    float faceOffset = boxP.GetVertex(face).Dot(normal);

    FaceSeparationResult result{FloatMax, 0};
    for (unsigned i = 0; i < boxQ.GetVertexCount(); ++i)
    {
      Vec3 w = rotationP.ApplyInverse(rotationQ.Apply(boxQ.GetVertex(i)) + q.m_position - p.m_position);
      float d = w.Dot(normal) - faceOffset;
      // The strict comparison keeps the lowest index when two vertices are equally deep, as for
      // boxes lying flat on each other.
      if (d < result.m_separation)
      {
        result.m_separation = d;
        result.m_vertex = i;
      }
    }
    return result;
  }

  IncidentEdgeResult IncidentEdge(const PhysicsBody &reference, const PhysicsBody &incident,
                                  unsigned referenceFace, unsigned j)
  {
    const Rectangle &referenceBox = Box(reference);
    const Rectangle &incidentBox = Box(incident);
    const Rotation &referenceRotation = reference.GetRotation();
    const Rotation &incidentRotation = incident.GetRotation();
    unsigned count = incidentBox.GetVertexCount();
    unsigned next = (j + 1) % count;
    // Adding count first keeps the unsigned subtraction from wrapping at j = 0: with four
    // vertices, (0 + 4 - 1) % 4 = 3.
    unsigned previous = (j + count - 1) % count;

    // Normals are directions, so they are only rotated; vertexToReference below also has to
    // account for the two positions.
    auto toReference = [&](const Vec3 &v) { return referenceRotation.ApplyInverse(incidentRotation.Apply(v)); };
    const Vec3 &referenceNormal = referenceBox.GetNormal(referenceFace);
    Vec3 normalJ = toReference(incidentBox.GetNormal(j));
    Vec3 normalNext = toReference(incidentBox.GetNormal(next));

    auto vertexToReference = [&](unsigned i) {
      return referenceRotation.ApplyInverse(incidentRotation.Apply(incidentBox.GetVertex(i)) + incident.m_position -
                                            reference.m_position);
    };
    if (referenceNormal.Dot(normalNext) > referenceNormal.Dot(normalJ))
      return IncidentEdgeResult{vertexToReference(j), vertexToReference(next)};
    return IncidentEdgeResult{vertexToReference(previous), vertexToReference(j)};
  }

  // Searches the faces of both boxes for a separating one, and without one builds up to two
  // contacts by clipping an edge of the incident box to the reference face.
  void CollideRectangleRectangle(PhysicsManifold &m)
  {
    PhysicsBody &a = *m.m_bodyA;
    PhysicsBody &b = *m.m_bodyB;
    m.m_contactCount = 0;

    struct Best
    {
      float m_separation = -FloatMax;
      unsigned m_face = 0;
      unsigned m_vertex = 0;
    };
    // FaceSeparation for every face of p in turn, with q's vertices brought
    // into p's frame once instead of once per face: the same values.
    auto search = [](const PhysicsBody &p, const PhysicsBody &q, Best &best) {
      const Rectangle &boxP = Box(p);
      const Rectangle &boxQ = Box(q);
      const Rotation &rotationP = p.GetRotation();
      const Rotation &rotationQ = q.GetRotation();
      unsigned countQ = boxQ.GetVertexCount();
      Vec3 w[Rectangle::MaxVertices];
      for (unsigned v = 0; v < countQ; ++v)
        w[v] = rotationP.ApplyInverse(rotationQ.Apply(boxQ.GetVertex(v)) + q.m_position - p.m_position);
      unsigned count = boxP.GetVertexCount();
      for (unsigned i = 0; i < count; ++i)
      {
        const Vec3 &normal = boxP.GetNormal(i);
        float faceOffset = boxP.GetVertex(i).Dot(normal);
        FaceSeparationResult s{FloatMax, 0};
        for (unsigned v = 0; v < countQ; ++v)
        {
          float d = w[v].Dot(normal) - faceOffset;
          if (d < s.m_separation)
          {
            s.m_separation = d;
            s.m_vertex = v;
          }
        }
        // A face with all of q in front of it separates the boxes. A distance of exactly 0 does
        // not, so the search goes on.
        if (s.m_separation > 0.0f)
          return false;
        if (s.m_separation > best.m_separation)
          best = Best{s.m_separation, i, s.m_vertex};
      }
      return true;
    };
    Best bestA;
    Best bestB;
    if (!search(a, b, bestA) || !search(b, a, bestB))
      return;

    // Separations are zero or negative here, so the larger one is the smaller overlap: -0.1 beats
    // -0.4. On a tie B is the reference.
    bool referenceIsA = bestA.m_separation > bestB.m_separation;
    const PhysicsBody &reference = referenceIsA ? a : b;
    const PhysicsBody &incident = referenceIsA ? b : a;
    const Best &best = referenceIsA ? bestA : bestB;
    const Rectangle &referenceBox = Box(reference);
    const Rotation &referenceRotation = reference.GetRotation();

    IncidentEdgeResult edge = IncidentEdge(reference, incident, best.m_face, best.m_vertex);
    Vec3 p0 = edge.m_start;
    Vec3 p1 = edge.m_end;

    // Clip the incident edge to the side planes of the reference face.
    const Vec3 &r1 = referenceBox.GetVertex(best.m_face);
    const Vec3 &r2 = referenceBox.GetVertex((best.m_face + 1) % referenceBox.GetVertexCount());
    Vec3 s = r2 - r1;
    s.Normalize();
    Vec3 e = p1 - p0;
    // The second clip measures along the unclipped edge that e describes, so it needs p0 as it was
    // before the first clip moves it.
    Vec3 originalP0 = p0;
    // An edge standing square to the face has equal distances at both ends;
    // clipping it would divide by zero, and it has nothing to clip along s.
    float d0 = s.Dot(p0) - s.Dot(r2);
    if (d0 > 0.0f)
    {
      float d1 = s.Dot(p1) - s.Dot(r2);
      // With d0 = 1 and d1 = -3, p0 moves 1 / 4 of the way along the edge and lands on the side
      // plane.
      if (d0 != d1)
        p0 += e * (d0 / (d0 - d1));
    }
    Vec3 minusS = -s;
    float e1 = minusS.Dot(p1) - minusS.Dot(r1);
    if (e1 > 0.0f)
    {
      float e0 = minusS.Dot(originalP0) - minusS.Dot(r1);
      if (e1 != e0)
        p1 -= e * (e1 / (e1 - e0));
    }

    Vec3 n = referenceBox.GetNormal(best.m_face);
    n.x = Snap(n.x);
    n.y = Snap(n.y);
    n.z = Snap(n.z);

    // Taken with the snapped normal, so that the plane still passes through r1.
    float faceOffset = r1.Dot(n);
    for (const Vec3 *p : {&p0, &p1})
    {
      float separation = p->Dot(n) - faceOffset;
      // An end lying exactly on the face adds no contact, so the count can stay 0 even though no
      // separating face was found.
      if (separation < 0.0f)
      {
        m.m_penetration = -separation;
        m.m_contacts[m.m_contactCount++] = referenceRotation.Apply(*p) + reference.m_position;
      }
    }

    m.m_normal = referenceRotation.Apply(n);
    // The reference face's normal points out of the reference body; with B as reference it has to
    // be turned to point from A to B.
    if (!referenceIsA)
      m.m_normal = -m.m_normal;
    if (m.m_penetration > MaxBoxPenetration)
      m.m_penetration = MaxBoxPenetration;
  }

  const CollisionRoutine CollisionTable[2][2] = {
    {CollideRectangleRectangle, CollideRectangleCircle},
    {CollideCircleRectangle, CollideCircleCircle},
  };

  void Collide(PhysicsManifold &m)
  {
    int typeA = m.m_bodyA->GetShapeType();
    int typeB = m.m_bodyB->GetShapeType();
    // Guards the table lookup, which has entries for types 0 and 1 only.
    if (typeA < 0 || typeA > 1 || typeB < 0 || typeB > 1)
    {
      m.m_contactCount = 0;
      return;
    }
    CollisionTable[typeA][typeB](m);
  }
}
