#include "components/combat/PlayerLinks.h"

#include "components/audio/SoundEmitter.h"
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

  void ArmProjectile(GameObject *, int, int, bool) {}
  void AimProjectileTrail(GameObject *, float) {}
  void TurnProjectileTrail(GameObject *, float) {}
  bool ReadProjectile(GameObject *, int &, int &) { return false; }
  void LinkAimingArrow(GameObject *, Handle, Handle, Handle, const Vec4 &) {}
  void LinkDashEffect(GameObject *, Handle) {}
  void StopSpawnEffect(GameObject *) {}
  void SetRobotColor(GameObject *, const Vec4 &) {}
  void SetRobotSequence(GameObject *, const std::string &, float, bool, bool, bool) {}
  void SetShieldLight(GameObject *, const Vec4 &, bool) {}
  bool UpdatePowerUp(PowerUp *, float) { return false; }
  void DeletePowerUp(PowerUp *) {}
}
