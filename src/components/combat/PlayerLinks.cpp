#include "components/combat/PlayerLinks.h"

#include "components/audio/SoundEmitter.h"
#include "components/graphics/SpineLight.h"
#include "components/graphics/SpineSprite.h"
#include "components/graphics/Sprite.h"
#include "systems/audio/SoundInstance.h"
#include "types/object/GameObject.h"

namespace Framework::PlayerLinks
{
  void PlayOneShot(GameObject *object, const std::string &name, float volume)
  {
    if (!object || name.empty())
      return;
    auto *emitter = object->GetComponent<SoundEmitter>(EComponent::SoundEmitter);
    if (!emitter)
      return;
    SoundInstance instance;
    instance.m_mode = SoundInstance::MODE_ONE_SHOT;
    instance.m_volume = volume;
    instance.m_pitch = 1.0f;
    emitter->Play(name, &instance);
  }

  void SetRobotColor(GameObject *player, const Vec4 &color)
  {
    if (auto *sprite = player ? player->GetComponent<SpineSprite>(EComponent::SpineSprite) : nullptr)
      sprite->SetColor(color);
  }

  void SetRobotSequence(GameObject *player, const std::string &sequence, float rate, bool range, bool flipX,
                        bool reverse)
  {
    auto *sprite = player ? player->GetComponent<SpineSprite>(EComponent::SpineSprite) : nullptr;
    if (!sprite)
      return;
    // The range plays up to frame 4 once, then loops frames 4..12.
    if (range)
      sprite->SetSequenceRange(sequence, rate, 4, 12);
    else
      sprite->SetSequence(sequence, rate);
    sprite->SetFlipX(flipX);
    sprite->SetReverse(reverse);
  }

  void SetShieldLight(GameObject *player, const Vec4 &color, bool on)
  {
    auto *light = player ? player->GetComponent<SpineLight>(EComponent::SpineLight) : nullptr;
    if (!light)
      return;
    LightColor shown;
    shown.r = color.x;
    shown.g = color.y;
    shown.b = color.z;
    shown.a = color.w;
    light->SetColor(shown);
    light->SetOn(on);
  }

  void LinkAimingArrow(GameObject *arrow, Handle, Handle, Handle, const Vec4 &color)
  {
    if (auto *sprite = arrow ? arrow->GetComponent<Sprite>(EComponent::Sprite) : nullptr)
      sprite->Color = color;
  }

  // The projectile, effect and power-up families land with their own components.
  void ArmProjectile(GameObject *, int, int, bool) {}
  void AimProjectileTrail(GameObject *, float) {}
  void TurnProjectileTrail(GameObject *, float) {}
  bool ReadProjectile(GameObject *, int &, int &) { return false; }
  void LinkDashEffect(GameObject *, Handle) {}
  void StopSpawnEffect(GameObject *) {}
  bool UpdatePowerUp(PowerUp *, float) { return false; }
  void DeletePowerUp(PowerUp *) {}
}
