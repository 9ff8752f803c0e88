/*
 * Steps the current game mode by one frame. UpdateMode hands the frame to one updater; the playing
 * modes spend a shared countdown first, then the round timer, and only while time is left do they
 * run pickups and level events. The slot phase instead creates the slot machine once and waits.
 * Sudden death can end a round early by zeroing the round controller's timer, which makes that
 * controller change state.
 */
#include "components/match/round/Level1_Logic.h"

#include "components/graphics/Sprite.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/RoundController.h"
#include "components/match/round/RoundText.h"
#include "components/match/slots/SlotController.h"
#include "engine/debug/TraceLog.h"
#include "engine/math/Random.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <algorithm>

namespace Framework
{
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

  // The frame that ends the countdown still answers false, so play begins on the next one. Past
  // zero the timer keeps falling, so the answer stays false until the timer is refilled.
  bool Level1_Logic::ModeTimeLeft(float dt)
  {
    if (!roundStarted)
    {
      UpdateCountdown(dt);
      return false;
    }
    roundTimer -= dt;
    return roundTimer > 0.0f;
  }

  void Level1_Logic::UpdateFreeForAll(float dt)
  {
    if (!ModeTimeLeft(dt))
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
    // Tested here as well as in ModeTimeLeft, because the branch below must clear the juggernaut
    // flags only when time is out, not during the countdown.
    if (!roundStarted)
    {
      UpdateCountdown(dt);
      return;
    }
    if (!ModeTimeLeft(dt))
    {
      std::fill(std::begin(juggernaut), std::end(juggernaut), false);
      return;
    }
    UpdatePlayers(dt);
    int j = -1;
    for (int i = 0; i < MATCH_PLAYERS && j < 0; ++i)
      if (juggernaut[i])
        j = i;
    // A juggernaut made here is not in j yet, so hold time and coins start on the next frame.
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
      // Income grows with the holder's kills: 3 kills give 25 + 10 * 3 = 55 coins each second.
      if (m_space)
        m_space->GetHooks().Call(Events::GivePlayerCoins, j, 25 + 10 * juggernautKills[j]);
    }
    UpdateLevelEvents();
  }

  void Level1_Logic::UpdateSuddenDeath(float dt)
  {
    if (!roundStarted)
    {
      // Players are brought in on the single frame that ends the countdown. Later frames never
      // call UpdatePlayers, so a death in this mode is final for the round.
      if (UpdateCountdown(dt))
        UpdatePlayers(dt);
      return;
    }
    if (!ModeTimeLeft(dt))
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

  // Counts empty slots out of four, so players who never joined count as dead too: with two
  // players the first death raises the count from 2 to 3 and the other one wins. Four empty slots
  // also answer true, but no winner is written.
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
    if (!ModeTimeLeft(dt))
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
    // Only the handle is kept across the next event, since its handlers may create objects and
    // move the pools; the pointer is fetched anew afterwards.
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
    // Set even when no machine was made, so the phase does not try again every frame.
    slotRequested = true;
  }

  // Each number belongs to a one-second window of the time left before this step: 3.5 shows
  // nothing, 2.9 shows 3, 1.9 shows 2. The flags stop a number from being created again within its
  // window. The countdown is left at or below zero, so it must be refilled before another round
  // can wait on it.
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
}
