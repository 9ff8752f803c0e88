/*
 * Switches a robot between drifting in the air and sticking to a surface. Collisions reach
 * OnSurfaceContact, which gathers the surface's normal, velocity and turning push and renews a
 * short contact count; Update then uses them once per frame to run, jump or let go, or, in the
 * air, to dash. The contact count links the two: when collisions stop renewing it, Update releases
 * the robot. Jump and Dash are reached only through Update, which also counts the timers down at
 * its end.
 */
#include "components/combat/players/PlayerMovement.h"

#include <cmath>

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/FollowTarget.h"
#include "components/input/GamePad.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "systems/input/GamePadInput.h"
#include "systems/input/InputManager.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    constexpr unsigned VK_Q_JUMP = 0x51;
    constexpr float kHalfPi = 1.5707963f;

    // Takes a copy because Normalize changes the vector it is called on.
    Vec3 Normalised(Vec3 v) { return v.Normalize(); }
  }

  void PlayerMovement::Update(GameObject *player)
  {
    if (!player)
      return;
    auto *pad = player->GetComponent<GamePad>(EComponent::GamePad);
    if (!pad)
      return;
    m_stick = Vec3(pad->LeftStickX(), pad->LeftStickY(), 0.0f);
    // A jump clears this flag, and the trigger must return to 0 before it can ask for a dash.
    // Otherwise a trigger still held from the jump would dash on the next frame.
    if (!m_triggerReleased && pad->LeftTrigger() == 0.0f)
      m_triggerReleased = true;

    // A RigidBody is looked up by the type of its collider, which is a box for the player.
    auto *body = player->GetComponent<RigidBody>(EComponent::BoxCollider);
    m_transform = player->GetComponentHandle(EComponent::Transform);
    bool hasSound = player->HasComponentOfType(EComponent::SoundEmitter);
    if (m_grounded)
    {
      if (body && hasSound)
      {
        UpdateGrounded(player, body);
        // Cleared on the jumping frame too, so each airborne period begins with its dash
        // available.
        m_dashed = false;
      }
    }
    // Only a player already in the air dashes: the A press that jumps off a
    // surface must not turn into a dash in the same frame.
    else
    {
      bool leftShoulder = pad->ButtonPressed(PAD_BUTTON_LEFT_SHOULDER);
      bool request = leftShoulder || pad->ButtonPressed(PAD_BUTTON_RIGHT_SHOULDER) ||
                     pad->ButtonPressed(PAD_BUTTON_A) || (pad->LeftTrigger() != 0.0f && m_triggerReleased);
      if (request && body && hasSound)
        Dash(player, body, leftShoulder);
    }
    // The contacts add to this sum, so it starts from zero again for the next frame; otherwise the
    // carrying speed would keep growing.
    m_surfaceVelocity = Vec3(0, 0, 0);
    if (m_jumpCooldown > 0)
      --m_jumpCooldown;
    if (m_contactFrames > 0)
      --m_contactFrames;
    if (m_postJumpFrames > 0)
      --m_postJumpFrames;
  }

  void PlayerMovement::UpdateGrounded(GameObject *player, RigidBody *body)
  {
    // The contacts add their normals together, so the sum is brought back to unit length before it
    // is used as a direction.
    m_surfaceNormal.Normalize();
    // A contact sets the count to 4. If no other follows, the next updates see 4, 3, 2 and 1, and
    // the fifth sees 0 and lets go, so a brief gap between contacts does not drop the robot.
    if (m_contactFrames <= 0)
    {
      m_grounded = false;
      // The direction of travel is kept but the speed becomes 50, and without gravity the robot
      // drifts on.
      body->SetVelocity(Normalised(body->GetVelocity()) * s_driftSpeed);
      body->SetGravityOff();
      return;
    }
    // The normal points into the surface, so up is its opposite. For circles, OnSurfaceContact
    // sets the up direction from the centre instead.
    if (!m_circleContact)
      body->SetUpDirection(-m_surfaceNormal);

    auto *pad = player->GetComponent<GamePad>(EComponent::GamePad);
    // These test for held, not newly pressed, so a held button jumps again after landing as soon
    // as the cool-down is 0.
    bool jump = pad && (pad->ButtonDown(PAD_BUTTON_A) || pad->LeftTrigger() != 0.0f ||
                        (pad->GetGamepadIndex() == 0 && Keyboard::IsDown(VK_Q_JUMP)));
    if (jump && m_jumpCooldown == 0)
    {
      Jump(body, !pad || pad->LeftInDeadzone());
      Combat::PlayOneShot(player, RandomInt(0, 1) == 0 ? "jump1" : "jump2", 0.75f);
      // Update lowers this count later in the same frame, so it is 29 at the next update and
      // allows another jump 30 updates after this one.
      m_jumpCooldown = s_jumpCooldown;
      m_postJumpFrames = s_postJumpFrames;
      m_grounded = false;
      m_triggerReleased = false;
      // Leaving here keeps the run code below from resetting the jump's speed to m_runSpeed.
      return;
    }
    if (m_surfaceContacts != 0)
    {
      // OnSurfaceContact halves the robot's velocity and this adds half the surface's, so with one
      // contact per frame a resting robot approaches the surface's speed: at 100 it goes 50, 75,
      // 87.5 and so on.
      body->AddVelocity(m_surfaceVelocity * 0.5f);
      body->AddVelocity(m_rotationPush);
    }
    bool stickAtRest = !pad || pad->LeftInDeadzone();
    if (stickAtRest)
    {
      if (m_movingSurface)
        body->SetFriction(s_movingFriction);
      return;
    }
    // Friction would brake the run. Only the stick's part along the robot's own right counts: with
    // right (1, 0) and stick (0.5, 0.5) the push is 0.5 * 400 = 200. The last step then fixes the
    // speed, so the push only steers the direction.
    body->SetFriction(0.0f);
    Vec3 right = Mat3(body->GetRotation()) * Vec3(1, 0, 0);
    body->AddVelocity(right * (m_stick.Dot(right) * s_runPush));
    body->SetVelocity(Normalised(body->GetVelocity()) * m_runSpeed);
  }

  void PlayerMovement::Jump(RigidBody *body, bool stickAtRest)
  {
    Vec3 direction = -m_surfaceNormal;
    if (!stickAtRest)
    {
      // On a floor the normal is (0, -1). A stick direction of (0.6, -0.8) gives a dot product of
      // 0.8, and subtracting 1.6 normals turns it into (0.6, 0.8), up and away.
      direction = Normalised(m_stick);
      // Pushed into the surface: mirrored off its plane.
      if (direction.Dot(m_surfaceNormal) > 0.0f)
        direction -= m_surfaceNormal * (2.0f * m_surfaceNormal.Dot(direction));
    }
    body->AddVelocity(direction * s_jumpSpeed);
    body->SetGravityOff();
    m_grounded = false;
  }

  void PlayerMovement::Dash(GameObject *player, RigidBody *body, bool leftShoulder)
  {
    if (m_dashed || m_grounded)
      return;
    GameSpace *space = player->m_space;
    // Creating the effect may move the pools, so the player is found again through this handle,
    // and body is not used after its position is read.
    Handle self = player->m_self;
    auto *pad = player->GetComponent<GamePad>(EComponent::GamePad);
    // With the stick at rest the dash is horizontal: left for the left shoulder, right for the
    // other buttons. Otherwise it scales with the tilt, so half a tilt gives 500.
    if (!pad || pad->LeftInDeadzone())
      body->SetVelocity(Vec3(leftShoulder ? -s_dashSpeed : s_dashSpeed, 0, 0));
    else
      body->SetVelocity(m_stick * s_dashSpeed);
    Vec3 position = body->GetPosition();
    if (space)
    {
      if (GameObject *effect = space->CreateObject("fire_effect1"))
      {
        if (auto *dash = effect->GetComponent<DashEffect>(EComponent::DashEffect))
          dash->m_target = m_transform;
        if (auto *transform = effect->GetComponent<Transform>(EComponent::Transform))
          transform->SetTranslation(position);
      }
      player = space->GetObject(self);
    }
    Combat::PlayOneShot(player, "dash", 1.0f);
    m_dashed = true;
  }

  void PlayerMovement::OnSurfaceContact(RigidBody *body, GameObject *other, void *manifold)
  {
    if (!body || !other)
      return;
    m_circleContact = false;
    if (!other->HasComponentOfType(EComponent::Transform))
      return;
    auto *surface = other->GetComponent<RigidBody>(EComponent::BoxCollider);
    if (!surface)
    {
      surface = other->GetComponent<RigidBody>(EComponent::CircleCollider);
      m_circleContact = surface != nullptr;
    }
    if (!surface || !surface->m_snap)
      return;
    // Only bodies marked m_snap get this far; others neither renew the contact count nor hold the
    // robot.
    m_surfaceVelocity += surface->GetVelocity();
    ++m_surfaceContacts;
    m_movingSurface = surface->GetAngVelocity() != 0.0f || surface->GetVelocity().LengthSquared() > 1.0f;
    Vec3 n = surface->GetCollisionNormal(manifold);
    m_surfaceNormal += n;
    m_contactFrames = s_contactFrames;
    if (!m_grounded)
    {
      // The first touch replaces the normal instead of adding to it, dropping what was left from
      // the previous surface, and returns before the velocity is halved.
      m_surfaceNormal = n;
      body->SetUpDirection(-n);
      body->SetGravityDirection(n);
      body->SetGravityOn();
      m_grounded = true;
      return;
    }
    Mat3 m;
    if (!m_circleContact)
    {
      // A quarter turn back from the robot's rotation gives its own down: at rotation 0 the
      // gravity points to (0, -1).
      m = Mat3(body->GetRotation() - kHalfPi);
      Vec3 t = m_surfaceNormal.GetNormal();
      float sign = t.Dot(body->GetPosition() - surface->GetPosition()) < 0.0f ? -1.0f : 1.0f;
      // The sign depends on where the robot stands relative to the surface's centre. An angular
      // velocity of 2 gives a push of 3 times the normal, one way or the other.
      m_rotationPush = m_surfaceNormal * (surface->GetAngVelocity() * sign * 1.5f);
    }
    else
    {
      // On a circle, down is the line to its centre, so gravity and up follow the curve as the
      // robot runs round it.
      Vec3 d = surface->GetPosition() - body->GetPosition();
      m = Mat3(std::atan2(d.y, d.x));
      body->SetUpDirection(-d);
      m_rotationPush = Vec3(0, 0, 0);
    }
    body->SetGravityDirection(m * Vec3(1, 0, 0));
    body->SetVelocity(body->GetVelocity() * 0.5f);
  }
}
