/*
 * Keeps the state of a match in the arena: mode, timers, coins, loadouts, the juggernaut role and
 * the running level event. Hook events change that state between frames, while LogicUpdate shakes
 * the camera, updates the mode, starts the music and advances the level event. OnSlotFinished
 * prepares a round, OnRoundOver clears what belongs to it, and OnGameStart returns to the slot
 * phase. The round and chip controllers sit on the same owner and are looked up when needed.
 */
#include "components/match/round/Level1_Logic.h"

#include "components/audio/SoundPlayer.h"
#include "components/combat/players/PlayerController.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/RoundController.h"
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

namespace Framework
{
  int Level1_Logic::juggernautKills[MATCH_PLAYERS] = {};
  bool Level1_Logic::warningShown = false;
  float Level1_Logic::shakeTime = 0.25f;
  float Level1_Logic::shakeMagnitude = 10.0f;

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
    // UpdateLevelEvents gives its warning once this is below 2 and starts the event at 0.
    eventTimer = 6.0f;
    // True holds the music back, since LogicUpdate starts it only while this is false.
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
    // Brings a count set earlier into the range 0 to MATCH_PLAYERS; the count itself survives
    // Initialize.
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
    // The lobby switches the bot on as it leaves, and the level switches it off again here.
    if (g_Skynet)
      g_Skynet->m_on = 0;
  }

  // Null when there is no owner or it lacks the component, so callers test the result or supply a
  // fallback.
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
    // Out-of-range counts are pulled in, not refused: -1 becomes 0 and 7 becomes MATCH_PLAYERS.
    // The caller gets back the value that was stored.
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
      // Set even when no sound player was found, so the search isn't repeated every frame.
      musicStarted = true;
    }
    // Empty until an event has started, and again once a round is over.
    if (currentEvent)
      currentEvent->Update(dt);
  }

  void Level1_Logic::OnDraw() {}

  // Alternates between two kinds of frame: one adds a random offset, the next puts the transform
  // back at the origin. The offsets therefore never add up, and the transform is expected to rest
  // at the origin.
  void Level1_Logic::ShakeCamera(float dt)
  {
    Transform *own = m_space ? m_space->GetHandles().GetAs<Transform>(transform) : nullptr;
    if (shakeOffset)
    {
      // The fraction is cut off, so a magnitude of 4.0 gives whole offsets between -4 and 4 on
      // both axes.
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
    // The shake may end on an offset frame, so the origin is restored here too. The time stays at
    // or below zero, so a new shake has to set shakeTime along with shaking, as UpdateLevelEvents
    // does.
    if (shakeTime <= 0.0f)
    {
      shaking = false;
      if (own)
        own->SetTranslation(Vec3(0.0f, 0.0f, 0.0f));
    }
  }

  void Level1_Logic::UpdateLevelEvents()
  {
    if (eventTimer <= 0.0f)
    {
      // Destroys the old event before the new one is built; assignment alone would construct the
      // new one while the old still existed.
      currentEvent.reset();
      if (nextEventKind == 1)
        currentEvent = std::make_unique<LEAsteroids>();
      else if (nextEventKind == 2)
        currentEvent = std::make_unique<LEPinwheel>();
      else
        currentEvent = std::make_unique<LEGrinderBig>();
      currentEvent->Start(this);
      // The next event follows in 20 to 30 seconds, and clearing warningShown below lets it
      // announce itself.
      eventTimer = static_cast<float>(RandomInt(20, 30));
      warningShown = false;
      shakeTime = 6.5f;
      shakeMagnitude = 4.0f;
      shaking = true;
      return;
    }
    if (eventTimer > 0.0f && eventTimer < 2.0f && !warningShown)
    {
      // The kind is drawn with the warning and kept until the timer runs out, so the text and the
      // event agree. Drawing it at the start would break that link.
      nextEventKind = RandomInt(0, 2);
      // The order must match the branches above: 0 is the grinder, 1 the asteroids, 2 the
      // pinwheel.
      static const char *const WARNINGS[3] = {"warning_text_grinders", "warning_text_asteroids",
                                              "warning_text_pinwheel"};
      MatchObjects::CreateAt(m_space, WARNINGS[nextEventKind], Vec3(0.0f, 0.0f, -2.0f));
      warningShown = true;
      MatchObjects::PlaySound(m_space, soundEmitter, "warning");
    }
  }

  void Level1_Logic::OnRoundOver()
  {
    if (mode == static_cast<int>(GameMode::DeathTag))
      for (int i = 0; i < MATCH_PLAYERS; ++i)
        if (juggernaut[i])
        {
          // The role is cleared before the event goes out, so listeners already find no holder.
          // The time is passed along first and zeroed after the loop.
          juggernaut[i] = false;
          if (m_space)
            m_space->GetHooks().Call(Events::JuggDied, i, juggernautTime);
          break;
        }
    juggernautTime = 0.0f;
    currentEvent.reset();
    // Loadout items last for one round.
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
    // Without a round controller the round gets 93 seconds.
    roundTimer = round ? round->m_roundLength : 93.0f;
    slotRequested = false;
    firstSpawn = true;
    for (float &timer : respawnTimers)
      timer = RESPAWN_TIME;
    coinTimer = 0.5f;
    // The counts are shared by all instances and start again with each round.
    std::fill(std::begin(juggernautKills), std::end(juggernautKills), 0);
  }

  void Level1_Logic::OnGameStart()
  {
    KillAllPlayers();
    mode = static_cast<int>(GameMode::SlotPhase);
  }

  void Level1_Logic::CheatWin()
  {
    // Coins and chips are assigned, not added, and go to player 0 whoever sent the event. It can
    // arrive on press after press while the cheat is on, and the repeats leave these two figures
    // the same.
    coins[0] = 50000;
    if (RoundController *round = Round())
      round->MakeLastRound();
    if (ChipController *chips = Chips())
      chips->m_chips[0] = 90;
  }

  void Level1_Logic::GivePlayerCoins(int player, int amount)
  {
    if (!IsPlayerNumber(player))
      return;
    // Both figures take the same amount, and a negative one lowers both. They can still differ,
    // since CheatWin sets coins alone.
    coins[player] += amount;
    totalCoins[player] += amount;
  }

  void Level1_Logic::GivePlayerItem(int player, LoadoutItem item)
  {
    if (!IsPlayerNumber(player))
      return;
    // Items are combined as bits: 1 followed by 4 gives 5, and winning the same item again changes
    // nothing.
    loadout[player] |= static_cast<int>(item);
    Trace(TRACE_DEBUG, "Player %d won loadout item %d.", player, static_cast<int>(item));
  }

  void Level1_Logic::EndMatch()
  {
    if (g_Engine)
      g_Engine->ChangeLevel("Asteroid");
  }

  // Lives are kept in the coins array, so this and GetPlayerCoins return the same number.
  int Level1_Logic::GetPlayerLives(int player) { return IsPlayerNumber(player) ? coins[player] : 0; }

  int Level1_Logic::GetPlayerCoins(int player) { return IsPlayerNumber(player) ? coins[player] : 0; }

  int Level1_Logic::GetPlayerHealth(int player)
  {
    PlayerController *controller = PlayerController::OfObject(Player(player));
    // Zero also stands for a player without a controller, so callers can't tell the two apart.
    return controller ? controller->CurrentHealth() : 0;
  }

  // Looks for the only player with a coin count other than zero. Two or more holders give 0,
  // undecided: {5, 0, 2, 0} returns 0. A single holder gives the index plus one: {0, 0, 7, 0}
  // returns 3. When nobody holds any, the result is 1, the same as for player 0.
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
