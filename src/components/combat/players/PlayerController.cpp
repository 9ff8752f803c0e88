/*
 * Drives one robot per frame from its pad or the keyboard, and answers damage, collision and death
 * events. Initialize connects the handlers and caches component handles; LogicUpdate then runs the
 * spawn effect, power-up, aiming, firing, movement, combat, button events, animation and bounds
 * check in that order. Creating an object can move the component pools, so steps that may do so
 * copy what they need into locals and find the controller again through its handle. The aim vector
 * links the steps: stick or keys set it, recoil and the animation choice read it.
 */
#include "components/combat/players/PlayerController.h"

#include <cmath>
#include <utility>

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/combat/players/AimingArrow.h"
#include "components/graphics/Sprite.h"
#include "components/graphics/SpineSprite.h"
#include "components/combat/weapons/Weapon.h"
#include "components/input/GamePad.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/hooks/Events.h"
#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/input/GamePadInput.h"
#include "systems/input/InputManager.h"
#include "systems/metrics/MetricsData.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // Windows virtual key codes; for letters they equal the upper-case ASCII codes, so 0x41 is A.
    constexpr unsigned VK_SPACE = 0x20;
    constexpr unsigned VK_LEFT = 0x25;
    constexpr unsigned VK_UP = 0x26;
    constexpr unsigned VK_RIGHT = 0x27;
    constexpr unsigned VK_DOWN = 0x28;
    constexpr unsigned VK_A = 0x41;
    constexpr unsigned VK_D = 0x44;
    constexpr unsigned VK_Q = 0x51;
    constexpr unsigned VK_S = 0x53;
    constexpr unsigned VK_V = 0x56;
    constexpr unsigned VK_W = 0x57;
    // 180 / pi, which turns the radians of atan2 into degrees.
    constexpr float kToDegrees = 57.29578f;

    // Indexed by player number, like the three tables after it. The alpha of 1 is where the spawn
    // blink starts and ends.
    const Vec4 s_tints[4] = {
      {0.5f, 1.0f, 0.5f, 1.0f}, {0.75f, 0.15f, 0.1f, 1.0f}, {0.6f, 0.25f, 0.6f, 1.0f}, {0.4f, 0.78f, 0.78f, 1.0f}};
    const Vec4 s_arrowColors[4] = {
      {0.2f, 1.0f, 0.2f, 0.7f}, {1.0f, 0.2f, 0.2f, 0.7f}, {1.0f, 0.2f, 1.0f, 0.7f}, {0.2f, 0.2f, 1.0f, 0.7f}};
    const char *const s_weaponGroups[4] = {"Player1Weapon", "Player2Weapon", "Player3Weapon", "Player4Weapon"};
    const char *const s_spawnEffects[4] = {"p1_spawnEffect", "p2_spawnEffect", "p3_spawnEffect", "p4_spawnEffect"};

    // Rows are the animation states (0 idle, 1 run, 2 jump). Column 0 is the sequence without
    // shooting, columns 1 to 5 go from aiming up to aiming down. Left has no entries because it is
    // the right-hand sequence mirrored. SelectAnimation reads column index + 1, so this order must
    // stay in step with its index values.
    const char *const s_sequences[3][6] = {
      {"idle", "idle_shoot_up", "idle_shoot_upright", "idle_shoot_right", "idle_shoot_downright", "idle_shoot_down"},
      {"run", "run_shoot_up", "run_shoot_upright", "run_shoot_right", "run_shoot_downright", "run_shoot_down"},
      {"jump", "jump_shoot_up", "jump_shoot_upright", "jump_shoot_right", "jump_shoot_downright", "jump_shoot_down"},
    };

    // The bound must match the size of the four per-player tables above.
    bool InPlayers(int player) { return player >= 0 && player < 4; }

    // Accepts a null object and one without a Transform, and then does nothing.
    void MoveTo(GameObject *object, const Vec3 &position)
    {
      if (auto *transform = object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr)
        transform->SetTranslation(position);
    }

    void SetRotation(GameObject *object, float radians)
    {
      if (auto *transform = object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr)
        transform->SetRotation(radians);
    }
  }

  Vec4 PlayerController::TintOf(int player) { return InPlayers(player) ? s_tints[player] : Vec4(); }
  Vec4 PlayerController::ArrowColorOf(int player) { return InPlayers(player) ? s_arrowColors[player] : Vec4(); }
  const char *PlayerController::WeaponGroupOf(int player) { return InPlayers(player) ? s_weaponGroups[player] : ""; }
  const char *PlayerController::SpawnEffectOf(int player) { return InPlayers(player) ? s_spawnEffects[player] : ""; }

  // A function-local static, so the direction outlives any single controller and a new robot goes
  // on with the last one. It starts pointing right.
  Vec2 &PlayerController::KeyboardAim()
  {
    static Vec2 s_aim(1.0f, 0.0f);
    return s_aim;
  }

  PlayerController *PlayerController::OfObject(GameObject *object)
  {
    return object ? object->GetComponent<PlayerController>(EComponent::PlayerController) : nullptr;
  }

  void PlayerController::GivePowerUp(PowerUp *powerUp)
  {
    if (!powerUp)
      return;
    GameObject *owner = GetOwner();
    // The new power-up is stored before Apply runs, so if the component is moved meanwhile, the
    // move constructor takes the pointer along.
    delete m_powerUp;
    m_powerUp = powerUp;
    powerUp->Apply(owner);
  }

  void PlayerController::ReportWeaponPickup(int weaponKind) const
  {
    MetricsData data;
    data.player = playerNum;
    data.kind = MetricsData::KIND_PICKUP;
    data.b = weaponKind;
    SendMetric(data);
  }

  // Members begin at their defaults and then take the assignment below, so a copy has no power-up,
  // null handles and a shot count of 0.
  PlayerController::PlayerController(const PlayerController &other) : GameComponent(other) { *this = other; }

  // Leaves out m_powerUp because each controller deletes its own, and a shared pointer would be
  // deleted twice. The cached handles and the shot count also keep this component's values. A new
  // gameplay field has to be added both here and in the move constructor.
  PlayerController &PlayerController::operator=(const PlayerController &other)
  {
    if (this == &other)
      return *this;
    // The gameplay fields only: the handle, owner and space stay this component's.
    playerNum = other.playerNum;
    m_fireLatch = other.m_fireLatch;
    m_spawnBlinkOn = other.m_spawnBlinkOn;
    m_blinkRising = other.m_blinkRising;
    m_spawnEffectStopped = other.m_spawnEffectStopped;
    m_spawnPending = other.m_spawnPending;
    m_aimingArrowShown = other.m_aimingArrowShown;
    m_spawnTimer = other.m_spawnTimer;
    m_weaponGroup = other.m_weaponGroup;
    m_animationState = other.m_animationState;
    m_animationReverse = other.m_animationReverse;
    m_movement = other.m_movement;
    m_combat = other.m_combat;
    m_aim = other.m_aim;
    m_tint = other.m_tint;
    m_animation = other.m_animation;
    return *this;
  }

  // Unlike a copy, a move takes along the power-up, the cached handles and the shot count, so a
  // relocated component can carry on where it was.
  PlayerController::PlayerController(PlayerController &&other) noexcept
    : GameComponent(std::move(other)), playerNum(other.playerNum), m_fireLatch(other.m_fireLatch),
      m_spawnBlinkOn(other.m_spawnBlinkOn), m_blinkRising(other.m_blinkRising),
      m_spawnEffectStopped(other.m_spawnEffectStopped), m_spawnPending(other.m_spawnPending),
      m_aimingArrowShown(other.m_aimingArrowShown), m_spawnTimer(other.m_spawnTimer),
      m_weaponGroup(std::move(other.m_weaponGroup)), m_animationState(other.m_animationState),
      m_animationReverse(other.m_animationReverse), m_movement(other.m_movement),
      m_combat(std::move(other.m_combat)), m_powerUp(other.m_powerUp), m_aim(other.m_aim), m_pad(other.m_pad),
      m_body(other.m_body), m_transform(other.m_transform), m_sound(other.m_sound), m_sprite(other.m_sprite),
      m_spawnEffect(other.m_spawnEffect), m_tint(other.m_tint), m_animation(std::move(other.m_animation)),
      m_shots(other.m_shots)
  {
    // The source is still destructed later and would otherwise delete the power-up that now
    // belongs here.
    other.m_powerUp = nullptr;
  }

  PlayerController::~PlayerController()
  {
    delete m_powerUp;
    m_powerUp = nullptr;
  }

  // Needs an owner and a space; without either, nothing is connected and no frame update arrives.
  // playerNum must be set beforehand, as it selects the tint, weapon group and pad index.
  void PlayerController::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner || !m_space)
      return;
    m_combat.Initialize(owner, playerNum);
    // Fetched again in case setting up the combat record moved the pools.
    owner = GetOwner();
    // These two events come from the space and are not tied to one robot, so the damage handler
    // has to compare player numbers. The two connected below come from the owner object and
    // concern this robot alone.
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&PlayerController::LogicUpdate>());
    m_space->GetHooks().Connect(Events::DealDamageToPlayer, m_self,
                                BindFunction<&PlayerController::OnDealDamageToPlayer>());
    owner->GetHooks().Connect(Events::PlayerKilled, m_self, BindFunction<&PlayerController::OnPlayerKilled>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&PlayerController::OnCollision>());
    m_pad = owner->GetComponentHandle(EComponent::GamePad);
    // The rigid body is registered under the BoxCollider type, so every body lookup in this class
    // uses that key with a RigidBody cast.
    m_body = owner->GetComponentHandle(EComponent::BoxCollider);
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_sound = owner->GetComponentHandle(EComponent::SoundEmitter);
    m_sprite = owner->GetComponentHandle(EComponent::SpineSprite);
    auto *transform = owner->GetComponent<Transform>(EComponent::Transform);
    if (transform)
      transform->SetScale(Vec3(1.0f, 1.0f, 0.0f));
    m_tint = TintOf(playerNum);
    m_weaponGroup = WeaponGroupOf(playerNum);
    if (auto *pad = owner->GetComponent<GamePad>(EComponent::GamePad))
      pad->SetGamepadIndex(playerNum);
    m_aim = Vec3(1.0f, 0.0f, 0.0f);
    auto *body = owner->GetComponent<RigidBody>(EComponent::BoxCollider);
    if (body)
      body->SetGravityOff();
    Combat::PlayOneShot(owner, "robot_startup", 0.5f);
    m_animationState = 0;
    // The player objects are named after the player collision groups.
    if (body)
      body->SetCollisionGroup(owner->GetName());
    // A robot starts without a power-up, even if one was set before this call.
    delete m_powerUp;
    m_powerUp = nullptr;
    // The spawn effect waits for the first LogicUpdate, which creates it at the position the robot
    // has by then.
    m_spawnPending = true;
  }

  void PlayerController::Remove()
  {
    if (m_space)
    {
      // The effect is an object of its own, so a robot removed in mid-blink has to take it down
      // explicitly. The handle lookup covers an effect that is already gone.
      if (GameObject *effect = m_space->GetObject(m_spawnEffect))
        effect->Destroy();
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
      m_space->GetHooks().Disconnect(Events::DealDamageToPlayer, m_self);
    }
    m_spawnEffect = Handle::null;
    m_combat.SetWeapon(nullptr);
    delete m_combat.m_weapon;
    m_combat.m_weapon = nullptr;
    // Nulled after the delete because the destructor deletes the same pointer again.
    delete m_powerUp;
    m_powerUp = nullptr;
  }

  // Falls back to the origin when the transform cannot be found, which lies inside the bounds and
  // so never triggers the out-of-bounds kill.
  Vec3 PlayerController::Translation() const
  {
    auto *transform = m_space ? static_cast<Transform *>(m_space->GetHandles().GetAs<GameComponent>(m_transform))
                              : nullptr;
    return transform ? transform->GetTranslation() : Vec3(0, 0, 0);
  }

  // The steps depend on their order: aiming comes before firing so that a shot uses this frame's
  // direction, and animation comes after movement and combat so that it shows their outcome. Each
  // early return means that the controller, its owner or its pad has gone.
  void PlayerController::LogicUpdate(float dt)
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    // Everything is looked up afresh each frame (and again after anything
    // that may create objects), as the pools may have moved.
    Handle self = m_self;
    GameSpace *space = m_space;
    // Captures the local handle and space rather than this, so it still works after the component
    // has moved. Gives null once the component no longer exists.
    auto me = [&]() { return static_cast<PlayerController *>(space->GetHandles().GetAs<GameComponent>(self)); };

    if (m_spawnPending)
    {
      Spawn();
      m_spawnPending = false;
    }
    // An active power-up is updated each frame; the first frame that finds it inactive deletes it.
    if (m_powerUp && m_powerUp->m_active)
      m_powerUp->Update(dt);
    else if (m_powerUp)
    {
      delete m_powerUp;
      m_powerUp = nullptr;
    }
    if (m_spawnBlinkOn)
      UpdateSpawnBlink(dt);

    owner = GetOwner();
    auto *pad = owner ? owner->GetComponent<GamePad>(EComponent::GamePad) : nullptr;
    if (!pad)
      return;
    bool keyboardPad = pad->GetGamepadIndex() == 0;
    if (keyboardPad)
      KeyboardToPad();

    // Clearing the flag when the stick rests lets the next push create a new arrow.
    // UpdateAnimation also passes this flag on as the sign that the player is shooting.
    if (!pad->RightInDeadzone())
      AimWithRightStick(pad);
    else
      m_aimingArrowShown = false;

    PlayerController *self_ = me();
    if (!self_)
      return;
    owner = self_->GetOwner();
    pad = owner ? owner->GetComponent<GamePad>(EComponent::GamePad) : nullptr;
    if (!pad)
      return;
    float rightTrigger = pad->RightTrigger();
    bool fire = false;
    // The latch limits a one-shot weapon to one shot per pull. It is set with the shot and
    // released when the trigger reads 0, while other weapons never set it and are held back only
    // by CanFire.
    if (rightTrigger != 0.0f && !self_->m_fireLatch)
      fire = true;
    else if (Keyboard::IsDown(VK_SPACE) && !self_->m_fireLatch && keyboardPad)
      fire = true;
    else if (rightTrigger == 0.0f)
      self_->m_fireLatch = false;
    if (fire)
    {
      // Set before Fire, because firing may move the component and leave self_ pointing at the old
      // place.
      if (self_->m_combat.m_weapon && self_->m_combat.m_weapon->m_oneShot)
        self_->m_fireLatch = true;
      self_->Fire();
    }

    self_ = me();
    if (!self_ || !(owner = self_->GetOwner()))
      return;
    self_->m_movement.Update(owner);
    self_ = me();
    if (!self_ || !(owner = self_->GetOwner()))
      return;
    self_->m_combat.Update(owner, dt);
    // A death answered by the controller destroys the object, not the component yet.
    self_ = me();
    if (!self_ || !(owner = self_->GetOwner()))
      return;
    if ((pad = owner->GetComponent<GamePad>(EComponent::GamePad)))
      self_->SendButtonEvents(pad);
    self_ = me();
    if (!self_ || !(owner = self_->GetOwner()))
      return;
    if ((pad = owner->GetComponent<GamePad>(EComponent::GamePad)))
      self_->UpdateAnimation(pad);

    // Leaving the field kills the robot with -1 instead of a player number. The limits themselves
    // are still inside: x = 1000 survives, x = 1000.5 does not.
    Vec3 at = self_->Translation();
    if (at.x > s_boundX || at.x < -s_boundX || at.y > s_boundY || at.y < -s_boundY)
      self_->m_combat.Kill(-1);

    // With a real pad connected the stick has already set the aim, and the arrow keys must not
    // override it.
    if (keyboardPad && (pad = owner->GetComponent<GamePad>(EComponent::GamePad)) && !pad->Connected())
      self_->KeyboardAiming();
  }

  // Writes held keys into the state of pad 0 as full deflection. The first key of a pair wins when
  // both are held: A over D, W over S, left over right, up over down. Axes whose keys are up keep
  // what the pad reported.
  void PlayerController::KeyboardToPad()
  {
    GamePadInput *input = g_InputManager ? g_InputManager->GetPad(0) : nullptr;
    if (!input)
      return;
    Platform::PadGamepad &state = input->m_state.m_gamepad;
    if (Keyboard::IsDown(VK_A))
      state.m_thumbLX = -32767;
    else if (Keyboard::IsDown(VK_D))
      state.m_thumbLX = 32767;
    if (Keyboard::IsDown(VK_W))
      state.m_thumbLY = 32767;
    else if (Keyboard::IsDown(VK_S))
      state.m_thumbLY = -32767;
    // Assigned, not or-ed, so Q replaces whatever other buttons were set in the mask.
    if (Keyboard::IsPressed(VK_Q))
      state.m_buttons = Platform::PAD_A;
    if (Keyboard::IsDown(VK_LEFT))
      state.m_thumbRX = -32767;
    else if (Keyboard::IsDown(VK_RIGHT))
      state.m_thumbRX = 32767;
    if (Keyboard::IsDown(VK_UP))
      state.m_thumbRY = 32767;
    else if (Keyboard::IsDown(VK_DOWN))
      state.m_thumbRY = -32767;
    if (Keyboard::IsDown(VK_SPACE))
      state.m_rightTrigger = 255;
  }

  // Held keys turn the aim gradually instead of setting it. Each frame adds a unit step and
  // normalizes: from (1, 0) with up held, the first frame gives (1, 1), scaled to about (0.71,
  // 0.71), and the next about (0.38, 0.92), closing in on straight up. The speed therefore depends
  // on the frame rate, not on dt.
  void PlayerController::KeyboardAiming()
  {
    Vec2 &aim = KeyboardAim();
    if (Keyboard::IsDown(VK_LEFT))
      aim += Vec2(-1, 0);
    if (Keyboard::IsDown(VK_RIGHT))
      aim += Vec2(1, 0);
    if (Keyboard::IsDown(VK_UP))
      aim += Vec2(0, 1);
    if (Keyboard::IsDown(VK_DOWN))
      aim += Vec2(0, -1);
    aim.Normalize();
    if (GamePadInput *input = g_InputManager ? g_InputManager->GetPad(0) : nullptr)
      input->SetRightStick(aim);
    m_aim = Vec3(aim.x, aim.y, 0.0f);
  }

  // Sets the unit aim every frame, but creates the arrow only on the first frame of a push.
  void PlayerController::AimWithRightStick(GamePad *pad)
  {
    m_aim = Vec3(pad->RightStickX(), pad->RightStickY(), 0.0f);
    m_aim.Normalize();
    if (m_aimingArrowShown || !m_space)
      return;
    // Everything the arrow needs is copied first, because CreateObject may move this component and
    // make its members unreadable.
    Handle self = m_self;
    GameSpace *space = m_space;
    Handle padHandle = m_pad, transformHandle = m_transform, owner = m_owner;
    Vec3 at = Translation();
    Vec4 color = ArrowColorOf(playerNum);
    if (GameObject *arrow = space->CreateObject("AimingArrow"))
    {
      if (auto *sprite = arrow->GetComponent<Sprite>(EComponent::Sprite))
        sprite->Color = color;
      if (auto *aiming = arrow->GetComponent<AimingArrow>(EComponent::AimingArrow))
      {
        aiming->m_pad = padHandle;
        aiming->m_playerTransform = transformHandle;
        // The arrow gets handles rather than pointers, which stay usable when pools move or the
        // player dies.
        aiming->m_player = owner;
        aiming->arrowColor = color;
      }
      MoveTo(arrow, at);
    }
    // Set even when no arrow could be created, so a failed creation is not repeated on every frame
    // of the same push.
    if (auto *me = static_cast<PlayerController *>(space->GetHandles().GetAs<GameComponent>(self)))
      me->m_aimingArrowShown = true;
  }

  // Does nothing without a weapon or while CanFire refuses. Cooldown, shot count and recoil follow
  // only when the controller still exists and still holds the same weapon after the shot.
  void PlayerController::Fire()
  {
    Weapon *weapon = m_combat.m_weapon;
    if (!weapon || !weapon->CanFire())
      return;
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    Handle self = m_self;
    GameSpace *space = m_space;
    weapon->Fire(owner);
    // The shot may have moved or removed the controller, or changed its weapon. Comparing the
    // pointers keeps the code below from touching a weapon that is no longer held.
    auto *me = static_cast<PlayerController *>(space->GetHandles().GetAs<GameComponent>(self));
    if (!me || me->m_combat.m_weapon != weapon)
      return;
    weapon->ResetCooldown();
    ++me->m_shots;
    // Recoil acts in the air only. It pushes against the aim: aiming right along (1, 0) with a
    // recoil of 5 adds a velocity of (-5, 0).
    if (!me->m_movement.m_grounded)
      if (GameObject *object = me->GetOwner())
        if (auto *body = object->GetComponent<RigidBody>(EComponent::BoxCollider))
          body->AddVelocity(-me->m_aim * static_cast<float>(weapon->m_recoil));
  }

  // Sends one record per frame with the position cut to whole numbers, whether or not a button was
  // pressed. When several are pressed, the record carries the one with the highest number, as
  // later entries overwrite data.a.
  void PlayerController::SendButtonEvents(GamePad *pad)
  {
    Vec3 at = Translation();
    MetricsData data;
    data.player = playerNum;
    data.kind = MetricsData::KIND_BUTTON;
    // Stays in the record when no button was pressed this frame.
    data.a = 15;
    data.c = static_cast<int>(at.x);
    data.d = static_cast<int>(at.y);
    Handle self = m_self;
    GameSpace *space = m_space;
    int pressed[8];
    int count = 0;
    // Collected before any event goes out, since a handler may create objects and leave the pad
    // pointer stale.
    for (int button = PAD_BUTTON_A; button <= PAD_BUTTON_RIGHT; ++button)
      if (pad->ButtonPressed(button))
        pressed[count++] = button;
    for (int i = 0; i < count; ++i)
    {
      data.a = pressed[i];
      // Buttons numbered below PAD_BUTTON_X go into the record but raise no event on the owner.
      if (pressed[i] >= PAD_BUTTON_X)
        if (GameObject *owner = space->GetObject(m_owner))
          owner->GetHooks().Call(Events::ButtonPressed, pressed[i]);
    }
    auto *me = static_cast<PlayerController *>(space->GetHandles().GetAs<GameComponent>(self));
    if (me && Keyboard::IsPressed(VK_V))
    {
      if (GameObject *explosion = space->CreateObject("explosion"))
      {
        MoveTo(explosion, at);
        // A whole number of radians, so that explosions do not all look alike.
        SetRotation(explosion, static_cast<float>(RandomInt(0, 6)));
      }
    }
    SendMetric(data);
  }

  // Works on angles relative to the robot, so the choice stays right when it stands on a wall or
  // ceiling. Shooting, the aim decides sequence, mirroring and direction; otherwise index stays -1
  // and the plain sequence in column 0 is used.
  void PlayerController::SelectAnimation(Animation &animation, int state, float rotation, const Vec3 &stick, Vec3 aim,
                                         bool shooting)
  {
    aim.Normalize();
    // Turning the aim back by the robot's own rotation gives its direction as the robot sees it,
    // with 0 degrees straight ahead to the right.
    Vec3 local = Mat3(-rotation) * aim;
    float a = std::atan2(local.y, local.x) * kToDegrees;
    int index = -1;
    if (shooting)
    {
      // Moving against the aim plays the sequence backwards: stick (-1, 0) with aim (1, 0) gives
      // -1. A resting stick (0, 0, 1) gives 0 with a flat aim, so it plays forwards.
      animation.m_reverse = stick.Dot(aim) < 0.0f;
      if (a > 0.0f)
      {
        animation.m_flipX = a >= 90.0f;
        // Sectors 45 degrees wide, centred on the five drawn directions. Running with a = 30 gives
        // index 1, hence run_shoot_upright; a = 150 gives the same sequence mirrored.
        index = a < 22.5f ? 2 : a < 67.5f ? 1 : a < 112.5f ? 0 : a < 157.5f ? 1 : 2;
      }
      else
      {
        animation.m_flipX = a <= -90.0f;
        // The lower half mirrors the upper one, with 3 for diagonally down and 4 for straight
        // down. An angle of exactly 0 also lands here and gives 2, straight ahead.
        index = a > -22.5f ? 2 : a > -67.5f ? 3 : a > -112.5f ? 4 : a > -157.5f ? 3 : 2;
      }
    }
    else if (stick.z != 1.0f)
    {
      // Without shooting, the robot faces the way the stick points along its own right-hand axis.
      // A resting stick skips this, so the robot keeps facing the way it last went.
      animation.m_flipX = stick.Dot(Mat3(rotation) * Vec3(1, 0, 0)) < 0.0f;
      animation.m_reverse = false;
    }
    // An unknown state falls back to idle instead of reading past the table.
    if (state < 0 || state > 2)
      state = 0;
    animation.m_sequence = s_sequences[state][index + 1];
    animation.m_range = state == 2;
    // Jumping while shooting plays at half the rate of everything else.
    animation.m_rate = state == 2 && index != -1 ? 12.0f : 24.0f;
  }

  // Being airborne outranks running, and the movement keys count as running for pad 0 even while
  // its stick is in the deadzone.
  void PlayerController::UpdateAnimation(GamePad *pad)
  {
    bool leftInUse = !pad->LeftInDeadzone();
    if (!m_movement.m_grounded)
      m_animationState = 2;
    else if (leftInUse)
      m_animationState = 1;
    else if (pad->GetGamepadIndex() == 0 && (Keyboard::IsDown(VK_D) || Keyboard::IsDown(VK_A) ||
                                             Keyboard::IsDown(VK_W) || Keyboard::IsDown(VK_S)))
      m_animationState = 1;
    else
      m_animationState = 0;
    // The z of 1 marks a resting stick for SelectAnimation, which a real stick vector with z = 0
    // cannot be mistaken for.
    Vec3 stick = leftInUse ? Vec3(pad->LeftStickX(), pad->LeftStickY(), 0.0f) : Vec3(0, 0, 1);
    float rotation = 0.0f;
    if (auto *transform = m_space ? static_cast<Transform *>(m_space->GetHandles().GetAs<GameComponent>(m_transform))
                                  : nullptr)
      rotation = transform->GetRotation();
    m_aim.Normalize();
    SelectAnimation(m_animation, m_animationState, rotation, stick, m_aim, m_aimingArrowShown);
    m_animationReverse = m_animation.m_reverse;
    GameObject *owner = GetOwner();
    auto *sprite = owner ? owner->GetComponent<SpineSprite>(EComponent::SpineSprite) : nullptr;
    if (!sprite)
      return;
    // Set every frame, which is how the alpha changed by the spawn blink reaches the sprite.
    sprite->SetColor(m_tint);
    // The range plays up to frame 4 once, then loops frames 4..12.
    if (m_animation.m_range)
      sprite->SetSequenceRange(m_animation.m_sequence, m_animation.m_rate, 4, 12);
    else
      sprite->SetSequence(m_animation.m_sequence, m_animation.m_rate);
    sprite->SetFlipX(m_animation.m_flipX);
    sprite->SetReverse(m_animation.m_reverse);
  }

  // Creates the effect of this player number at the robot's position; a number outside 0..3 gets
  // none.
  void PlayerController::Spawn()
  {
    if (!m_space || !InPlayers(playerNum))
      return;
    Handle self = m_self;
    GameSpace *space = m_space;
    Vec3 at = Translation();
    GameObject *effect = space->CreateObject(SpawnEffectOf(playerNum));
    // Creating the effect may have moved this component, so the handle is stored through a fresh
    // lookup.
    auto *me = static_cast<PlayerController *>(space->GetHandles().GetAs<GameComponent>(self));
    if (!me)
      return;
    if (effect)
    {
      me->m_spawnEffect = effect->m_self;
      MoveTo(effect, at);
    }
    me->m_spawnEffectStopped = false;
  }

  // Runs until the timer, which starts at 3 seconds, drops below zero. It then destroys the
  // effect, restores full alpha and switches itself off.
  void PlayerController::UpdateSpawnBlink(float dt)
  {
    GameObject *effect = m_space ? m_space->GetObject(m_spawnEffect) : nullptr;
    if (m_spawnTimer < 0.0f)
    {
      if (effect)
        effect->Destroy();
      m_spawnEffect = Handle::null;
      m_tint.w = 1.0f;
      // Written to the sprite directly, so it is opaque at once without waiting for the animation
      // step.
      if (auto *sprite = GetOwner() ? GetOwner()->GetComponent<SpineSprite>(EComponent::SpineSprite) : nullptr)
        sprite->SetColor(m_tint);
      m_spawnBlinkOn = false;
      return;
    }
    // The blink runs on the tint's alpha, which the animation step hands to the sprite.
    m_tint.w += m_blinkRising ? 10.0f * dt : -10.0f * dt;
    m_spawnTimer -= dt;
    // Alpha swings between 1 and 0.5 at 10 per second, so each direction takes about 0.05 seconds.
    // A long frame can overshoot either limit; the direction then turns and the next frames bring
    // it back.
    if (m_tint.w <= 0.5f)
      m_blinkRising = true;
    if (m_tint.w >= 1.0f)
      m_blinkRising = false;
    if (effect)
    {
      MoveTo(effect, Translation());
      // Halfway through, the emitter stops making particles, so those already out can fade before
      // the effect is destroyed. The flag makes this happen once.
      if (m_spawnTimer < 1.5f && !m_spawnEffectStopped)
      {
        EffectVisuals::SetCircleEmitterSpawning(effect, false);
        m_spawnEffectStopped = true;
      }
    }
  }

  // The event goes out to the whole space, so damage meant for another number is ignored. The -1
  // stands where an attacking player's number would go.
  void PlayerController::OnDealDamageToPlayer(float amount, int player)
  {
    if (player == playerNum)
      m_combat.TakeDamage(amount, -1, false, false);
  }

  void PlayerController::OnPlayerKilled(int)
  {
    if (!m_space)
      return;
    GameSpace *space = m_space;
    Handle owner = m_owner;
    // Position and owner handle are read first, because creating the explosion may move this
    // component.
    Vec3 at = Translation();
    if (GameObject *explosion = space->CreateObject("explosion"))
    {
      MoveTo(explosion, at);
      SetRotation(explosion, static_cast<float>(RandomInt(0, 6)));
    }
    space->GetHooks().Call(Events::SpawnCoins, at);
    // The robot goes last, after its explosion and coins are placed, and is looked up by handle
    // because the calls before may have moved or removed it.
    if (GameObject *object = space->GetObject(owner))
      object->Destroy();
  }

  // Combat sees the hit first, then movement may treat the other object as a surface to stand on.
  void PlayerController::OnCollision(Handle other, void *manifold)
  {
    if (!m_space)
      return;
    GameSpace *space = m_space;
    Handle self = m_self;
    GameObject *owner = GetOwner();
    GameObject *otherObject = space->GetObject(other);
    if (!owner || !otherObject)
      return;
    m_combat.OnHit(owner, otherObject);
    // OnHit may have moved or removed the controller, so movement is reached through a fresh
    // lookup.
    auto *me = static_cast<PlayerController *>(space->GetHandles().GetAs<GameComponent>(self));
    if (!me || !me->m_movement.CanTouchSurface())
      return;
    owner = me->GetOwner();
    // Looked up again because the hit may have destroyed the other object; a null here means there
    // is no surface left to touch.
    otherObject = space->GetObject(other);
    auto *body = owner ? owner->GetComponent<RigidBody>(EComponent::BoxCollider) : nullptr;
    if (body && otherObject)
      me->m_movement.OnSurfaceContact(body, otherObject, manifold);
  }
}
