#pragma once

#include <string>

#include "components/combat/players/CombatController.h"
#include "components/combat/players/PlayerMovement.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  class GamePad;
  class PowerUp;
  class RigidBody;
  class Transform;

  // Turns one game pad (or, for pad 0 with no pad, the keyboard) into a
  // fighting robot: aims, fires the current weapon, drives the movement and
  // combat records, picks the robot's animation, shows the spawn effect and
  // the aiming arrow, reports presses and positions to the statistics, and
  // turns a death into an explosion, coins and the removal of the object.
  class PlayerController : public GameComponent
  {
  public:
    static constexpr float s_spawnBlink = 3.0f;
    static constexpr float s_boundX = 1000.0f;
    static constexpr float s_boundY = 500.0f;

    PlayerController() = default;
    PlayerController(const PlayerController &other);
    PlayerController &operator=(const PlayerController &other);
    PlayerController(PlayerController &&other) noexcept;
    ~PlayerController() override;

    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void OnDealDamageToPlayer(float amount, int player);
    void OnPlayerKilled(int killer);
    void OnCollision(Handle other, void *manifold);
    // The object's player controller, or null (no object, or not a player).
    static PlayerController *OfObject(GameObject *object);
    // Makes the power-up this player's (deleting the one held) and applies
    // it; takes ownership (a null one changes nothing). Applying may create
    // objects and move the pools, so the controller is not used after.
    void GivePowerUp(PowerUp *powerUp);
    // The statistics' count of weapon pickups per kind.
    void ReportWeaponPickup(int weaponKind) const;
    // Hit points truncated toward zero.
    int CurrentHealth() const { return static_cast<int>(m_combat.m_hitPoints); }

    // The per-player tables; a number outside 0..3 gets zeros and empty names.
    static Vec4 TintOf(int player);
    static Vec4 ArrowColorOf(int player);
    static const char *WeaponGroupOf(int player);
    static const char *SpawnEffectOf(int player);

    // The animation choice: sequence name, frame rate, whether it is a
    // looping range (jump), mirrored in x and played backwards.
    struct Animation
    {
      std::string m_sequence;
      float m_rate = 24.0f;
      bool m_range = false;
      bool m_flipX = false;
      bool m_reverse = false;
    };
    // Chooses the sequence for a state (0 idle, 1 run, 2 jump) from the robot's
    // rotation, the left stick (z = 1 when at rest), the aim and whether the
    // player is shooting; flip and reverse keep their values when not decided.
    static void SelectAnimation(Animation &animation, int state, float rotation, const Vec3 &stick, Vec3 aim,
                                bool shooting);

    // The aim shared by every keyboard player (only pad 0 uses it).
    static Vec2 &KeyboardAim();

    int playerNum = 0;
    bool m_fireLatch = false;
    bool m_spawnBlinkOn = true;
    bool m_blinkRising = false;
    bool m_spawnEffectStopped = false;
    bool m_spawnPending = false;
    bool m_aimingArrowShown = false;
    float m_spawnTimer = s_spawnBlink;
    std::string m_weaponGroup;
    int m_animationState = 0;
    bool m_animationReverse = false;
    PlayerMovement m_movement;
    CombatController m_combat;
    PowerUp *m_powerUp = nullptr;
    Vec3 m_aim{0, 0, 0};
    Handle m_pad = Handle::null;
    Handle m_body = Handle::null;
    Handle m_transform = Handle::null;
    Handle m_sound = Handle::null;
    Handle m_sprite = Handle::null;
    Handle m_spawnEffect = Handle::null;
    Vec4 m_tint{0, 0, 0, 0};
    Animation m_animation;
    // Shots fired this life (for tests and the debug display).
    int m_shots = 0;

  private:
    void Spawn();
    void UpdateSpawnBlink(float dt);
    void KeyboardToPad();
    void AimWithRightStick(GamePad *pad);
    void Fire();
    void SendButtonEvents(GamePad *pad);
    void UpdateAnimation(GamePad *pad);
    void KeyboardAiming();
    Vec3 Translation() const;
  };
}
