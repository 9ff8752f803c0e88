/*
 * Turns a pad's input into a steered crosshair and a beam that burns fuel. The logic update moves
 * the transform, switches the beam and spends the fuel; the draw event paints the crosshair at
 * that same transform in the current colour. The harm is done by the AOEDamage component on the
 * same object, whose damage rate is raised and zeroed from here.
 */
#include "components/combat/hazards/Saucer.h"

#include "components/combat/hazards/AOEDamage.h"
#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"
#include "components/input/GamePad.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/VantorGraphics.h"

namespace Framework
{
  using Combat::Resolve;

  void Saucer::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_pad = owner->GetComponentHandle(EComponent::GamePad);
    m_emitter = owner->GetComponentHandle(EComponent::ParticleCircleEmitter);
    m_particles = owner->GetComponentHandle(EComponent::ParticleSystem);
    m_area = owner->GetComponentHandle(EComponent::AOEDamage);
    if (GRAPHICS)
    {
      m_crosshair = GRAPHICS->LoadTexture("Crosshair.png");
      m_crosshairSize = GRAPHICS->GetTextureSize(m_crosshair);
    }
    float height = 0.0f;
    if (Transform *transform = Resolve<Transform>(m_space, m_transform))
      height = transform->GetTranslation().z;
    EffectVisuals::SetUpBeam(owner, height, m_color);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Saucer::OnLogicUpdate>());
    m_space->GetHooks().Connect(Events::Draw, m_self, BindFunction<&Saucer::OnDraw>());
  }

  void Saucer::Remove()
  {
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::Draw, m_self);
  }

  void Saucer::OnLogicUpdate(float dt)
  {
    GameObject *owner = GetOwner();
    Transform *transform = Resolve<Transform>(m_space, m_transform);
    if (!owner || !transform)
      return;
    GamePad *pad = Resolve<GamePad>(m_space, m_pad);
    AOEDamage *area = Resolve<AOEDamage>(m_space, m_area);
    Vec3 position = transform->GetTranslation();
    // Full deflection moves the saucer 20 units per update, whatever dt is. Without a pad it stays
    // where it is and the trigger counts as released.
    if (pad && !pad->LeftInDeadzone())
      position += Vec3(pad->LeftStickX(), pad->LeftStickY(), 0.0f) * 20.0f;
    float trigger = pad ? pad->RightTrigger() : 0.0f;
    // Releasing the trigger runs this block once, since it clears the flag. With no fuel left it
    // runs on every update, and the fuel test in the next block keeps the beam from starting
    // again.
    if ((trigger == 0.0f && m_firing) || m_fuel <= 0.0f)
    {
      m_firing = false;
      EffectVisuals::SetCircleEmitterSpawning(owner, false);
      if (area)
        area->m_damagePerSecond = 0.0f;
      EffectVisuals::ClearParticles(owner);
    }
    if (trigger != 0.0f && !m_firing && m_fuel > 0.0f)
    {
      EffectVisuals::SetCircleEmitterSpawning(owner, true);
      // AOEDamage multiplies this by its step of 0.0167, so each reported contact costs a player
      // 8.35.
      if (area)
        area->m_damagePerSecond = 500.0f;
      m_firing = true;
    }
    // A colour whose y and z were lowered drifts back at half a unit per second, taking 2 s from 0
    // to 1. The last step may end slightly above 1.
    if (m_color.y < 1.0f)
      m_color.y += 0.5f * dt;
    if (m_color.z < 1.0f)
      m_color.z += 0.5f * dt;
    // Clamped to the world's picture, whatever the window's pixel size.
    const float halfWidth = Combat::WORLD_WIDTH / 2.0f;
    const float halfHeight = Combat::WORLD_HEIGHT / 2.0f;
    position.x = position.x < -halfWidth ? -halfWidth : (position.x > halfWidth ? halfWidth : position.x);
    position.y = position.y < -halfHeight ? -halfHeight : (position.y > halfHeight ? halfHeight : position.y);
    transform->SetTranslation(position);
    // Fuel is spent after the beam has been switched, so the update that uses up the last of it
    // still fires and the next one turns the beam off. The default 10 lasts about ten seconds of
    // firing.
    if (m_firing)
      m_fuel -= dt;
  }

  void Saucer::OnDraw()
  {
    Transform *transform = Resolve<Transform>(m_space, m_transform);
    if (!GRAPHICS || !transform || !m_crosshair.IsValid())
      return;
    Vec3 position = transform->GetTranslation();
    GRAPHICS->SetCamState(0);
    GRAPHICS->SetPosition(position.x, position.y, 0.0f);
    GRAPHICS->SetRotation(transform->GetRotation());
    GRAPHICS->SetObjectScale(0.75f, 0.75f);
    GRAPHICS->SetColor(m_color.x, m_color.y, m_color.z, m_color.w);
    GRAPHICS->SetObjectOrigin(0.0f, 0.0f);
    GRAPHICS->SetUV(0.0f, 0.0f, 1.0f, 1.0f);
    GRAPHICS->SetSpriteFlip(false, false);
    GRAPHICS->DrawSprite(m_crosshair);
  }
}
