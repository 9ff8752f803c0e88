/*
 * Keeps the aiming arrow beside its player, turned the way the right stick points. Each logic
 * update resolves the player's transform and pad from handles and either places the arrow or
 * destroys its object. The player must fill in those handles before the first update, or the arrow
 * removes itself.
 */
#include "components/combat/players/AimingArrow.h"

#include <cmath>

#include "components/combat/CombatAccess.h"
#include "components/input/GamePad.h"
#include "components/physics/RigidBody.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  // Taking both signs into account separates opposite directions: (-1, 1) gives 3 pi / 4, where an
  // arctangent of y / x would give -pi / 4.
  float AimingArrow::AngleOf(float x, float y) { return std::atan2(y, x); }

  void AimingArrow::Initialize()
  {
    if (GameObject *owner = GetOwner())
    {
      m_transform = owner->GetComponentHandle(EComponent::Transform);
      m_sprite = owner->GetComponentHandle(EComponent::Sprite);
    }
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&AimingArrow::OnLogicUpdate>());
  }

  void AimingArrow::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void AimingArrow::OnLogicUpdate(float)
  {
    GameObject *owner = GetOwner();
    Transform *player = Resolve<Transform>(m_space, m_playerTransform);
    GamePad *pad = Resolve<GamePad>(m_space, m_pad);
    if (!owner)
      return;
    if (!player || !pad || pad->RightInDeadzone())
    {
      owner->Destroy();
      return;
    }
    // Normalizing makes the distance independent of how far the stick is pushed: at (1, 0) the
    // arrow sits 1.5 * 50 = 75 units to the right, plus 25 along the body's up normal.
    Vec3 d = Vec3(pad->RightStickX(), pad->RightStickY(), 0.0f).Normalize() * 1.5f;
    Vec3 up;
    if (RigidBody *body = Combat::BodyOf(Resolve<GameObject>(m_space, m_player), EComponent::BoxCollider))
      up = body->GetUpNormal();
    Vec3 position = player->GetTranslation() + d * 50.0f + up * 25.0f;
    if (Transform *transform = Resolve<Transform>(m_space, m_transform))
    {
      // atan2 gives every direction its own angle; straight up points up.
      transform->SetRotation(AngleOf(d.x, d.y));
      transform->SetTranslation(position);
    }
  }
}
