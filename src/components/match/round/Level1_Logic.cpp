#include "components/match/round/Level1_Logic.h"

#include "components/audio/SoundPlayer.h"
#include "components/combat/effects/FollowTarget.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/combat/players/PlayerController.h"
#include "components/graphics/Sprite.h"
#include "components/match/round/RoundText.h"
#include "components/match/slots/SlotController.h"
#include "components/match/round/ChipController.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/RoundController.h"
#include "components/physics/BoxCollider.h"
#include "components/physics/CircleCollider.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/debug/TraceLog.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/audio/SoundInstance.h"
#include "systems/input/Skynet.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <algorithm>
#include <cstring>

namespace Framework
{
  int Level1_Logic::juggernautKills[MATCH_PLAYERS] = {};
  bool Level1_Logic::warningShown = false;
  float Level1_Logic::shakeTime = 0.25f;
  float Level1_Logic::shakeMagnitude = 10.0f;

  namespace
  {
    const char *const PLAYER_ARCHETYPES[MATCH_PLAYERS] = {"Player1", "Player2", "Player3", "Player4"};
    constexpr float RESPAWN_TIME = 2.0f;
    constexpr int KILL_BOUNTY = 200;
    constexpr int JUGGERNAUT_BOUNTY = 750;
    // Bounds the search for a living juggernaut: with every listed object
    // gone the draw would never end.
    constexpr int JUGGERNAUT_DRAWS = 64;
  }

  void Level1_Logic::Initialize()
  {
    // Shared by every instance; a new level starts them afresh.
    std::fill(std::begin(juggernautKills), std::end(juggernautKills), 0);
    warningShown = false;
    shakeTime = 0.25f;
    shakeMagnitude = 10.0f;
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&Level1_Logic::LogicUpdate>());
    hooks.Connect(Events::Draw, m_self, BindFunction<&Level1_Logic::OnDraw>());
    hooks.Connect(Events::PlayerDied, m_self, BindFunction<&Level1_Logic::OnPlayerDied>());
    hooks.Connect(Events::CheatWin, m_self, BindFunction<&Level1_Logic::CheatWin>());
    hooks.Connect(Events::SlotFinished, m_self, BindFunction<&Level1_Logic::OnSlotFinished>());
    hooks.Connect(Events::SetMods, m_self, BindFunction<&Level1_Logic::SetMods>());
    hooks.Connect(Events::SpawnItem, m_self, BindFunction<&Level1_Logic::SpawnItem>());
    hooks.Connect(Events::SpawnItemSet, m_self, BindFunction<&Level1_Logic::SpawnItemSet>());
    hooks.Connect(Events::GivePlayerCoins, m_self, BindFunction<&Level1_Logic::GivePlayerCoins>());
    hooks.Connect(Events::SpawnCoins, m_self, BindFunction<&Level1_Logic::SpawnCoins>());
    hooks.Connect(Events::RoundOver, m_self, BindFunction<&Level1_Logic::OnRoundOver>());
    hooks.Connect(Events::SpawnCoinsEx, m_self, BindFunction<&Level1_Logic::SpawnCoinsEx>());
    hooks.Connect(Events::GameStart, m_self, BindFunction<&Level1_Logic::OnGameStart>());
    hooks.Connect(Events::GivePlayerItem, m_self, BindFunction<&Level1_Logic::GivePlayerItem>());
    if (GameObject *owner = GetOwner())
    {
      soundPlayer = owner->GetComponentHandle(EComponent::SoundPlayer);
      transform = owner->GetComponentHandle(EComponent::Transform);
      soundEmitter = owner->GetComponentHandle(EComponent::SoundEmitter);
    }
    nextMode = 0;
    eventTimer = 6.0f;
    musicStarted = true;
    firstSpawn = true;
    roundStarted = false;
    countdown = 3.5f;
    juggernautTime = 0.0f;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      respawnTimers[i] = RESPAWN_TIME;
      juggernaut[i] = false;
      totalCoins[i] = 0;
      loadout[i] = 0;
    }
    std::fill(std::begin(countdownShown), std::end(countdownShown), false);
    mode = static_cast<int>(GameMode::SlotPhase);
    numOfPlayers = PlayerCount();
  }

  void Level1_Logic::Remove()
  {
    if (m_space)
    {
      HookManager &hooks = m_space->GetHooks();
      hooks.Disconnect(Events::LogicUpdate, m_self);
      hooks.Disconnect(Events::Draw, m_self);
      hooks.Disconnect(Events::PlayerDied, m_self);
      hooks.Disconnect(Events::CheatWin, m_self);
      hooks.Disconnect(Events::SlotFinished, m_self);
      hooks.Disconnect(Events::SetMods, m_self);
      hooks.Disconnect(Events::SpawnItem, m_self);
      hooks.Disconnect(Events::SpawnItemSet, m_self);
      hooks.Disconnect(Events::GivePlayerCoins, m_self);
      hooks.Disconnect(Events::SpawnCoins, m_self);
      hooks.Disconnect(Events::RoundOver, m_self);
      hooks.Disconnect(Events::SpawnCoinsEx, m_self);
      hooks.Disconnect(Events::GivePlayerItem, m_self);
    }
    // A level left in the middle of a round takes its running event with it.
    currentEvent.reset();
    if (g_Skynet)
      g_Skynet->m_on = 0;
  }

  RoundController *Level1_Logic::Round()
  {
    GameObject *owner = GetOwner();
    return owner ? owner->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
  }

  ChipController *Level1_Logic::Chips()
  {
    GameObject *owner = GetOwner();
    return owner ? owner->GetComponent<ChipController>(EComponent::ChipController) : nullptr;
  }

  GameObject *Level1_Logic::Player(int player)
  {
    return m_space && IsPlayerNumber(player) ? m_space->GetObject(players[player]) : nullptr;
  }

  int Level1_Logic::PlayerCount() const { return std::clamp(numOfPlayers, 0, MATCH_PLAYERS); }

  int Level1_Logic::SetNumOfPlayers(const int &count)
  {
    numOfPlayers = std::clamp(count, 0, MATCH_PLAYERS);
    return numOfPlayers;
  }

  void Level1_Logic::LogicUpdate(float dt)
  {
    if (shaking)
      ShakeCamera(dt);
    UpdateMode(dt);
    if (!musicStarted)
    {
      if (SoundPlayer *player = m_space ? m_space->GetHandles().GetAs<SoundPlayer>(soundPlayer) : nullptr)
      {
        SoundInstance record(0.5f);
        record.m_mode = SoundInstance::MODE_LOOPED;
        record.m_music = true;
        player->Play("quelm", &record);
      }
      musicStarted = true;
    }
    if (currentEvent)
      currentEvent->Update(dt);
  }

  void Level1_Logic::OnDraw() {}

  void Level1_Logic::ShakeCamera(float dt)
  {
    Transform *own = m_space ? m_space->GetHandles().GetAs<Transform>(transform) : nullptr;
    if (shakeOffset)
    {
      int m = static_cast<int>(shakeMagnitude);
      int x = RandomInt(-m, m);
      int y = RandomInt(-m, m);
      if (own)
        own->SetTranslation(own->GetTranslation() + Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f));
      shakeOffset = false;
    }
    else
    {
      if (own)
        own->SetTranslation(Vec3(0.0f, 0.0f, 0.0f));
      shakeOffset = true;
    }
    shakeTime -= dt;
    if (shakeTime <= 0.0f)
    {
      shaking = false;
      if (own)
        own->SetTranslation(Vec3(0.0f, 0.0f, 0.0f));
    }
  }

  void Level1_Logic::UpdateMode(float dt)
  {
    switch (static_cast<GameMode>(mode))
    {
    case GameMode::FreeForAll:
      UpdateFreeForAll(dt);
      break;
    case GameMode::DeathTag:
      UpdateDeathTag(dt);
      break;
    case GameMode::SuddenDeath:
      UpdateSuddenDeath(dt);
      break;
    case GameMode::CoinRain:
      UpdateCoinRain(dt);
      break;
    case GameMode::SlotPhase:
      UpdateSlotPhase(dt);
      break;
    default:
      break;
    }
  }

  void Level1_Logic::RandomPickup()
  {
    // Three draws in this order: x, y, then the height it falls from.
    int x = RandomInt(-600, 600);
    int y = RandomInt(-200, 200);
    int z = RandomInt(150, 200);
    SpawnItemSet(Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
  }

  void Level1_Logic::UpdateFreeForAll(float dt)
  {
    if (!roundStarted)
    {
      UpdateCountdown(dt);
      return;
    }
    roundTimer -= dt;
    if (roundTimer <= 0.0f)
      return;
    itemTimer -= dt;
    eventTimer -= dt;
    if (itemTimer <= 0.0f)
    {
      itemTimer = 3.0f;
      RandomPickup();
    }
    UpdatePlayers(dt);
    UpdateLevelEvents();
  }

  void Level1_Logic::UpdateDeathTag(float dt)
  {
    if (!roundStarted)
    {
      UpdateCountdown(dt);
      return;
    }
    roundTimer -= dt;
    if (roundTimer <= 0.0f)
    {
      std::fill(std::begin(juggernaut), std::end(juggernaut), false);
      return;
    }
    UpdatePlayers(dt);
    int j = -1;
    for (int i = 0; i < MATCH_PLAYERS && j < 0; ++i)
      if (juggernaut[i])
        j = i;
    if (j < 0)
      MakeJuggernaut();
    itemTimer -= dt;
    eventTimer -= dt;
    juggernautTime += dt;
    if (j >= 0)
      if (ChipController *chips = Chips())
        chips->m_roundItTime[j] += dt;
    if (itemTimer <= 0.0f)
    {
      itemTimer = 3.0f;
      RandomPickup();
    }
    coinTimer -= dt;
    if (j >= 0 && coinTimer <= 0.0f)
    {
      coinTimer = 1.0f;
      if (m_space)
        m_space->GetHooks().Call(Events::GivePlayerCoins, j, 25 + 10 * juggernautKills[j]);
    }
    UpdateLevelEvents();
  }

  void Level1_Logic::UpdateSuddenDeath(float dt)
  {
    if (!roundStarted)
    {
      if (UpdateCountdown(dt))
        UpdatePlayers(dt);
      return;
    }
    roundTimer -= dt;
    if (roundTimer <= 0.0f)
      return;
    if (UpdateSurvivors(dt))
    {
      if (RoundController *round = Round())
        round->m_timer = 0.0f;
      return;
    }
    itemTimer -= dt;
    eventTimer -= dt;
    UpdateLevelEvents();
    if (itemTimer <= 0.0f)
    {
      itemTimer = 3.0f;
      RandomPickup();
    }
  }

  bool Level1_Logic::UpdateSurvivors(float dt)
  {
    int dead = 0;
    int last = -1;
    ChipController *chips = Chips();
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      if (players[i] == Handle::null)
      {
        ++dead;
        continue;
      }
      if (chips)
        chips->m_roundAliveTime[i] += dt;
      last = i;
    }
    if (dead == 3)
    {
      if (chips)
        chips->m_suddenDeathWinner = last;
      return true;
    }
    return dead == 4;
  }

  void Level1_Logic::UpdateCoinRain(float dt)
  {
    if (!roundStarted)
    {
      UpdateCountdown(dt);
      return;
    }
    roundTimer -= dt;
    if (roundTimer <= 0.0f)
      return;
    if (itemTimer <= 0.0f)
    {
      int x = RandomInt(-600, 600);
      int y = RandomInt(-200, 200);
      SpawnCoins(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f));
      itemTimer = 0.5f;
    }
    itemTimer -= dt;
    eventTimer -= dt;
    UpdatePlayers(dt);
    UpdateLevelEvents();
  }

  void Level1_Logic::UpdateSlotPhase(float)
  {
    if (!slotAllowed || slotRequested)
      return;
    currentEvent.reset();
    HookManager *hooks = m_space ? &m_space->GetHooks() : nullptr;
    if (!hooks)
      return;
    if (modA == static_cast<int>(GameMod::LightsOff))
      hooks->Call(Events::ToggleLevelLights);
    hooks->Call(Events::CallingSM);
    GameObject *machine = m_space->CreateObject("LevelSlotMachine");
    Handle machineHandle = machine ? machine->m_self : Handle::null;
    hooks->Call(Events::SetLightPattern, 0);
    machine = m_space->GetObject(machineHandle);
    MatchObjects::Place(machine, Vec3(0.0f, 900.0f, 1.0f));
    auto *controller = machine ? machine->GetComponent<SlotController>(EComponent::SlotController) : nullptr;
    if (controller)
    {
      RoundController *round = Round();
      controller->round = round ? round->m_round : 1;
      controller->previousMode = static_cast<GameMode>(nextMode);
    }
    else if (!machineMissingLogged)
    {
      // Only the level slot machine ends the slot phase: without one the
      // level stays in it, and says why once.
      Trace(TRACE_ERROR, "The archetype \"LevelSlotMachine\" makes no slot machine: no round can be chosen.");
      machineMissingLogged = true;
    }
    slotRequested = true;
  }

  bool Level1_Logic::UpdateCountdown(float dt)
  {
    float t = countdown;
    int number = 0;
    if (t > 2.0f && t <= 3.0f && !countdownShown[2])
      number = 3;
    else if (t > 1.0f && t <= 2.0f && !countdownShown[1])
      number = 2;
    else if (t > 0.0f && t <= 1.0f && !countdownShown[0])
      number = 1;
    if (number > 0)
    {
      MatchObjects::PlaySound(m_space, soundEmitter, "digital_thud");
      MatchObjects::PlaySound(m_space, soundEmitter, "digital_thud2");
      RoundText::Configure(MatchObjects::CreateAt(m_space, "round_number", Vec3(1000.0f, -64.0f, 0.0f)), false,
                           false, number, 10.0f);
      countdownShown[number - 1] = true;
      if (number == 3)
        ShowModeText();
    }
    countdown -= dt;
    if (countdown > 0.0f)
      return false;
    if (Sprite *sprite = GetOwner() ? GetOwner()->GetComponent<Sprite>(EComponent::Sprite) : nullptr)
      sprite->SetTexture("blank.png");
    roundStarted = true;
    std::fill(std::begin(countdownShown), std::end(countdownShown), false);
    return true;
  }

  void Level1_Logic::ShowModeText()
  {
    const char *name = nullptr;
    switch (static_cast<GameMode>(mode))
    {
    case GameMode::FreeForAll:
      name = "FFA_text";
      break;
    case GameMode::DeathTag:
      name = "DeathTag_text";
      break;
    case GameMode::SuddenDeath:
      name = "SuddenDeath_text";
      break;
    default:
      return;
    }
    MatchObjects::CreateAt(m_space, name, Vec3(-1000.0f, 200.0f, 0.0f));
  }

  void Level1_Logic::UpdatePlayers(float dt)
  {
    if (!m_space)
      return;
    int count = PlayerCount();
    if (firstSpawn)
    {
      for (int i = 0; i < count; ++i)
      {
        GameObject *player = m_space->CreateObject(PLAYER_ARCHETYPES[i]);
        players[i] = player ? player->m_self : Handle::null;
        ApplyModifiers(player);
        MatchObjects::Place(m_space->GetObject(players[i]), spawnPoints[i]);
      }
      firstSpawn = false;
      return;
    }
    for (int i = 0; i < count; ++i)
    {
      int r = RandomInt(0, 5);
      if (players[i] != Handle::null)
        continue;
      if (respawnTimers[i] <= 0.0f)
      {
        GameObject *player = m_space->CreateObject(PLAYER_ARCHETYPES[i]);
        players[i] = player ? player->m_self : Handle::null;
        MatchObjects::Place(player, spawnPoints[r]);
        ApplyModifiers(player);
        respawnTimers[i] = RESPAWN_TIME;
        if (PlayerController *controller = PlayerController::OfObject(m_space->GetObject(players[i])))
          controller->m_spawnBlinkOn = true;
      }
      else
        respawnTimers[i] -= dt;
    }
  }

  void Level1_Logic::ApplyModifiers(GameObject *player)
  {
    PlayerController *controller = PlayerController::OfObject(player);
    if (!controller)
      return;
    CombatController &combat = controller->m_combat;
    // The weapon hand-over carries the explosive flag and doubles the damage.
    if (modB == static_cast<int>(GameMod::Shotguns))
      combat.GiveWeapon(static_cast<int>(EWeapons::Shotgun));
    else if (modB == static_cast<int>(GameMod::Missiles))
      combat.GiveWeapon(static_cast<int>(EWeapons::Missile));
    if (modA == static_cast<int>(GameMod::ExplosiveBullets))
      combat.GiveExplosiveBullets();
    int number = controller->playerNum;
    if (!IsPlayerNumber(number))
      return;
    int bits = loadout[number];
    if (bits & static_cast<int>(LoadoutItem::BonusShields))
    {
      combat.m_maxShields += 50.0f;
      combat.m_shields = combat.m_maxShields;
      combat.m_shieldDamaged = false;
      Trace(TRACE_DEBUG, "Gave player %d bonus shields!", number);
    }
    if (bits & static_cast<int>(LoadoutItem::ExplosiveBullets))
    {
      combat.GiveExplosiveBullets();
      Trace(TRACE_DEBUG, "Gave player %d explosive bullets!", number);
    }
    if (bits & static_cast<int>(LoadoutItem::DoubleDamage))
    {
      combat.GiveDoubleDamage();
      Trace(TRACE_DEBUG, "Gave player %d double damage!", number);
    }
  }

  void Level1_Logic::SpawnItemSet(Vec3 position)
  {
    static const char *const ITEMS[16] = {
        "AutoPickup",           "AutoPickup",           "ShotgunPickup",        "ShotgunPickup",
        "PowerUpPickup_Damage", "PowerUpPickup_Damage", "PowerUpPickup_Shield", "PowerUpPickup_Shield",
        "PowerUpPickup_Explosive", "ShotgunPickup",     "CoinPickup",           "CoinPickup",
        "MissilePickup",        "AutoPickup",           "CoinBall",             "CoinBall"};
    SpawnItem(ITEMS[RandomInt(0, 15)], position);
    int coinMods = (modA == static_cast<int>(GameMod::Coins)) + (modB == static_cast<int>(GameMod::Coins));
    for (int i = 0; i < coinMods; ++i)
      SpawnCoins(position);
  }

  void Level1_Logic::SpawnItem(const char *archetype, Vec3 position)
  {
    if (!m_space || !archetype)
      return;
    GameObject *item = m_space->CreateObject(archetype);
    if (!item)
      return;
    RigidBody *collider = nullptr;
    const char *group = "NonCollide";
    if (std::strcmp(archetype, "CoinPickup") == 0)
      collider = item->GetComponent<RigidBody>(EComponent::CircleCollider);
    else if (std::strcmp(archetype, "CoinBall") == 0)
    {
      collider = item->GetComponent<RigidBody>(EComponent::CircleCollider);
      group = "Resolve";
    }
    else
      collider = item->GetComponent<RigidBody>(EComponent::BoxCollider);
    if (collider)
      collider->SetCollisionGroup(group);
    MatchObjects::Place(item, position);
  }

  void Level1_Logic::SpawnCoins(Vec3 position) { SpawnCoinsEx(position, 4); }

  void Level1_Logic::SpawnCoinsEx(Vec3 position, int count)
  {
    for (int i = 0; i < count; ++i)
      SpawnItem("CoinPickup", position);
  }

  void Level1_Logic::UpdateLevelEvents()
  {
    if (eventTimer <= 0.0f)
    {
      currentEvent.reset();
      if (nextEventKind == 1)
        currentEvent = std::make_unique<LEAsteroids>();
      else if (nextEventKind == 2)
        currentEvent = std::make_unique<LEPinwheel>();
      else
        currentEvent = std::make_unique<LEGrinderBig>();
      currentEvent->Start(this);
      eventTimer = static_cast<float>(RandomInt(20, 30));
      warningShown = false;
      shakeTime = 6.5f;
      shakeMagnitude = 4.0f;
      shaking = true;
      return;
    }
    if (eventTimer > 0.0f && eventTimer < 2.0f && !warningShown)
    {
      nextEventKind = RandomInt(0, 2);
      static const char *const WARNINGS[3] = {"warning_text_grinders", "warning_text_asteroids",
                                              "warning_text_pinwheel"};
      MatchObjects::CreateAt(m_space, WARNINGS[nextEventKind], Vec3(0.0f, 0.0f, -2.0f));
      warningShown = true;
      MatchObjects::PlaySound(m_space, soundEmitter, "warning");
    }
  }

  void Level1_Logic::OnPlayerDied(int player, int killer)
  {
    if (!IsPlayerNumber(player) || player > numOfPlayers)
      return;
    // A self-kill is a death without a killer for the coins and the role: it
    // pays no bounty and does not hand the juggernaut back to its holder.
    // (The chip controller still counts it as a kill.)
    bool hasKiller = IsPlayerNumber(killer) && killer != player;
    if (RandomInt(0, 3) == 0)
    {
      int b = RandomInt(0, 1);
      const char *sound = IsPlayerNumber(killer) ? (b == 1 ? "crowd_approve00" : "crowd_approve02")
                                                 : (b == 1 ? "crowd_disapprove00" : "crowd_disapprove01");
      MatchObjects::PlaySound(m_space, soundEmitter, sound);
    }
    players[player] = Handle::null;
    RoundController *round = Round();
    if (hasKiller && round && round->m_state == RoundController::STATE_IN_ROUND)
      coins[killer] += KILL_BOUNTY;
    if (juggernaut[player])
    {
      juggernaut[player] = false;
      if (hasKiller)
      {
        juggernaut[killer] = true;
        if (m_space)
          m_space->GetHooks().Call(Events::GivePlayerCoins, killer, JUGGERNAUT_BOUNTY);
        MakeJuggernaut();
      }
      if (m_space)
        m_space->GetHooks().Call(Events::JuggDied, player, juggernautTime);
      juggernautTime = 0.0f;
    }
    else if (hasKiller && juggernaut[killer])
      ++juggernautKills[killer];
    if (!shaking)
    {
      shakeTime = 0.25f;
      shakeMagnitude = 20.0f;
      shaking = true;
    }
  }

  void Level1_Logic::MakeJuggernaut()
  {
    if (!m_space)
      return;
    int j = -1;
    for (int i = 0; i < MATCH_PLAYERS && j < 0; ++i)
      if (juggernaut[i])
        j = i;
    bool anyListed = false;
    for (Handle player : players)
      anyListed = anyListed || player != Handle::null;
    if (!anyListed)
      return;
    if (j < 0)
    {
      bool anyLiving = false;
      for (int i = 0; i < MATCH_PLAYERS; ++i)
        anyLiving = anyLiving || Player(i) != nullptr;
      if (!anyLiving)
        return;
      // Random draws first, as the role is meant to fall; a bounded number of
      // them, then the first living player, so the search always ends.
      for (int draw = 0; draw < JUGGERNAUT_DRAWS && j < 0; ++draw)
      {
        int candidate = RandomInt(0, 3);
        if (Player(candidate))
          j = candidate;
      }
      for (int i = 0; i < MATCH_PLAYERS && j < 0; ++i)
        if (Player(i))
          j = i;
      juggernaut[j] = true;
    }
    GameObject *holder = Player(j);
    if (!holder)
    {
      juggernaut[j] = false;
      return;
    }
    if (PlayerController *controller = PlayerController::OfObject(holder))
    {
      controller->GivePowerUp(new DamageBoost());
      // Applying may have created objects and moved the pools: find the player again.
      if (PlayerController *still = PlayerController::OfObject(Player(j)))
      {
        still->m_combat.m_hitPoints += 50.0f;
        still->m_combat.m_shields += 50.0f;
      }
    }
    holder = Player(j);
    Transform *holderTransform = holder ? holder->GetComponent<Transform>(EComponent::Transform) : nullptr;
    Vec3 at = holderTransform ? holderTransform->GetTranslation() : Vec3();
    GameObject *effect = MatchObjects::CreateAt(m_space, "jugg_effect", at);
    holder = Player(j);
    if (effect && holder)
    {
      Handle target = holder->GetComponentHandle(EComponent::Transform);
      if (auto *aura = effect->GetComponent<JuggernautEffect>(EComponent::JuggernautEffect))
        aura->m_target = target;
      if (auto *follower = effect->GetComponent<FollowTarget>(EComponent::FollowTarget))
        follower->m_target = target;
    }
  }

  void Level1_Logic::OnRoundOver()
  {
    if (mode == static_cast<int>(GameMode::DeathTag))
      for (int i = 0; i < MATCH_PLAYERS; ++i)
        if (juggernaut[i])
        {
          juggernaut[i] = false;
          if (m_space)
            m_space->GetHooks().Call(Events::JuggDied, i, juggernautTime);
          break;
        }
    juggernautTime = 0.0f;
    currentEvent.reset();
    std::fill(std::begin(loadout), std::end(loadout), 0);
  }

  void Level1_Logic::SetMods(GameMod a, GameMod b)
  {
    modA = static_cast<int>(a);
    modB = static_cast<int>(b);
    if (a == GameMod::LightsOff && m_space)
      m_space->GetHooks().Call(Events::ToggleLevelLights);
  }

  void Level1_Logic::OnSlotFinished(GameMode next)
  {
    nextMode = static_cast<int>(next);
    mode = static_cast<int>(next);
    roundStarted = false;
    countdown = 3.0f;
    RoundController *round = Round();
    roundTimer = round ? round->m_roundLength : 93.0f;
    slotRequested = false;
    firstSpawn = true;
    for (float &timer : respawnTimers)
      timer = RESPAWN_TIME;
    coinTimer = 0.5f;
    std::fill(std::begin(juggernautKills), std::end(juggernautKills), 0);
  }

  void Level1_Logic::OnGameStart()
  {
    KillAllPlayers();
    mode = static_cast<int>(GameMode::SlotPhase);
  }

  void Level1_Logic::KillAllPlayers()
  {
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (PlayerController *controller = PlayerController::OfObject(Player(i)))
        controller->m_combat.Kill(-1);
  }

  void Level1_Logic::CheatWin()
  {
    coins[0] = 50000;
    if (RoundController *round = Round())
    {
      round->m_timer = 5.0f;
      round->m_round = round->m_rounds;
    }
    if (ChipController *chips = Chips())
      chips->m_chips[0] = 90;
  }

  void Level1_Logic::GivePlayerCoins(int player, int amount)
  {
    if (!IsPlayerNumber(player))
      return;
    coins[player] += amount;
    totalCoins[player] += amount;
  }

  void Level1_Logic::GivePlayerItem(int player, LoadoutItem item)
  {
    if (!IsPlayerNumber(player))
      return;
    loadout[player] |= static_cast<int>(item);
    Trace(TRACE_DEBUG, "Player %d won loadout item %d.", player, static_cast<int>(item));
  }

  void Level1_Logic::EndMatch()
  {
    if (g_Engine)
      g_Engine->ChangeLevel("Asteroid");
  }

  int Level1_Logic::GetPlayerLives(int player) { return IsPlayerNumber(player) ? coins[player] : 0; }

  int Level1_Logic::GetPlayerCoins(int player) { return IsPlayerNumber(player) ? coins[player] : 0; }

  int Level1_Logic::GetPlayerHealth(int player)
  {
    PlayerController *controller = PlayerController::OfObject(Player(player));
    return controller ? controller->CurrentHealth() : 0;
  }

  int Level1_Logic::GetWinner()
  {
    int holders = 0;
    int last = -1;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (coins[i] != 0)
      {
        ++holders;
        last = i;
      }
    if (holders >= 2)
      return 0;
    return holders == 0 ? 1 : last + 1;
  }
}
