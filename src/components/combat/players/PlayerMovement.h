#pragma once

#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class RigidBody;

  // How a robot moves: floating without gravity until it touches a walkable
  // ("Snapple") body, then stuck to it with its own gravity pointing into the
  // surface, running along it, carried by moving and turning surfaces, and
  // jumping off it; one dash per airborne period. A record inside the
  // PlayerController, fed by its collisions and updated once per frame.
  // Counts are frames of the fixed step. Siblings are looked up at each use.
  class PlayerMovement
  {
  public:
    static constexpr int s_jumpCooldown = 30;
    static constexpr int s_contactFrames = 4;
    static constexpr int s_postJumpFrames = 4;
    static constexpr float s_jumpSpeed = 800.0f;
    static constexpr float s_dashSpeed = 1000.0f;
    static constexpr float s_driftSpeed = 50.0f;
    static constexpr float s_runPush = 400.0f;
    static constexpr float s_movingFriction = 1.89f;

    void Update(GameObject *player);
    bool CanTouchSurface() const { return m_postJumpFrames <= 0; }
    void OnSurfaceContact(RigidBody *body, GameObject *other, void *manifold);

    Vec3 m_stick{0, 0, 0};
    Vec3 m_surfaceVelocity{0, 0, 0};
    Vec3 m_rotationPush{0, 0, 0};
    Vec3 m_surfaceNormal{0, 0, 0};
    Handle m_transform = Handle::null;
    bool m_grounded = false;
    bool m_dashed = false;
    bool m_triggerReleased = false;
    bool m_circleContact = false;
    bool m_movingSurface = false;
    int m_jumpCooldown = s_jumpCooldown;
    int m_contactFrames = s_contactFrames;
    int m_surfaceContacts = 0;
    int m_postJumpFrames = 0;
    float m_runSpeed = 500.0f;

  private:
    void UpdateGrounded(GameObject *player, RigidBody *body);
    void Jump(RigidBody *body, bool stickAtRest);
    void Dash(GameObject *player, RigidBody *body, bool leftShoulder);
  };
}
