/*
 * Drives the match as a state machine: intro, round start, in round and round over, then either
 * the next round start or game over. One timer, m_timer, counts down in all of them, and flags
 * make sure that texts, sounds and events go out once although the states run every frame. It
 * steers the level logic by opening and closing the slot phase, and a round's clock runs only
 * after the slot machine has reported the chosen mode. The chip controller is called for the
 * awards.
 */
#include "components/match/round/RoundController.h"

#include "components/input/GamePad.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/RoundResults.h"
#include "components/match/round/RoundText.h"
#include "components/match/slots/PersonalSlots.h"
#include "components/graphics/AniSprite.h"
#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/Surface.h"
#include "systems/input/InputManager.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <string>

namespace Framework
{
  namespace
  {
    constexpr float INTRO_TIME = 9.0f;
    constexpr float ROUND_START_TIME = 2.0f;
    // RoundOver compares the timer with fixed marks below this value, so changing it alone
    // stretches or cuts only the first step.
    constexpr float ROUND_OVER_TIME = 23.0f;
    constexpr float GAME_OVER_TIME = 23.0f;
    constexpr int BUTTON_BACK = 13;
    constexpr unsigned KEY_BACKSPACE = 8;
    const Vec3 TEXT_FROM_LEFT(-1000.0f, 64.0f, 0.0f);
    const Vec3 NUMBER_FROM_RIGHT(1000.0f, -64.0f, 0.0f);
    const Vec3 RESULTS_POSITION(0.0f, 950.0f, -1.0f);
    const char *const COIN_TOTALS[MATCH_PLAYERS] = {"p1_coinTotal", "p2_coinTotal", "p3_coinTotal", "p4_coinTotal"};
  }

  void RoundController::Initialize()
  {
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&RoundController::LogicUpdate>());
    hooks.Connect(Events::Draw, m_self, BindFunction<&RoundController::DrawClock>());
    hooks.Connect(Events::SlotFinished, m_self, BindFunction<&RoundController::OnSlotFinished>());
    hooks.Connect(Events::GameStart, m_self, BindFunction<&RoundController::OnGameStart>());
    hooks.Connect(Events::PersonalSlotDone, m_self, BindFunction<&RoundController::OnPersonalSlotDone>());
    m_roundOverSent = m_awardsGiven = m_resultsShown = m_coinTotalsShown = m_personalSlotDoneSent = false;
    m_mostChipsShown = false;
    for (bool &shown : m_countdownShown)
      shown = false;
    if (GameObject *owner = GetOwner())
    {
      m_levelLogic = owner->GetComponentHandle(EComponent::Level1_Logic);
      m_chipController = owner->GetComponentHandle(EComponent::ChipController);
    }
    m_timer = INTRO_TIME;
    m_font = Surface::GetFontID("BN_Jinx");
  }

  void RoundController::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  // Resolved from the handle at each use instead of keeping a pointer, as components can move or
  // go away. Callers must be ready for null.
  Level1_Logic *RoundController::LevelLogic()
  {
    return m_space ? m_space->GetHandles().GetAs<Level1_Logic>(m_levelLogic) : nullptr;
  }

  ChipController *RoundController::Chips()
  {
    return m_space ? m_space->GetHandles().GetAs<ChipController>(m_chipController) : nullptr;
  }

  GameObject *RoundController::CreateText(const char *archetype, const Vec3 &position)
  {
    return MatchObjects::CreateAt(m_space, archetype, position);
  }

  void RoundController::Play(const char *sound)
  {
    GameObject *owner = GetOwner();
    if (owner)
      MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), sound);
  }

  void RoundController::LogicUpdate(float dt)
  {
    switch (m_state)
    {
    case STATE_INTRO:
      Intro(dt);
      break;
    case STATE_ROUND_START:
      RoundStart(dt);
      break;
    case STATE_IN_ROUND:
      InRound(dt);
      break;
    case STATE_ROUND_OVER:
      RoundOver(dt);
      break;
    case STATE_GAME_OVER:
      GameOver(dt);
      break;
    default:
      break;
    }
  }

  // The mode is copied because InRound puts the level logic back into the slot phase at the end of
  // the round, while the results and awards still need the mode that was played.
  void RoundController::OnSlotFinished(GameMode mode)
  {
    m_roundRunning = true;
    m_state = STATE_IN_ROUND;
    m_timer = m_roundLength;
    m_mode = static_cast<int>(mode);
  }

  void RoundController::OnGameStart()
  {
    m_state = STATE_ROUND_START;
    m_timer = ROUND_START_TIME;
  }

  // Leaves five seconds of the current state whatever was left: 9.0 drops to 5.0 and 2.0 rises to
  // 5.0.
  void RoundController::OnPersonalSlotDone() { m_timer = 5.0f; }

  // Starting from 9 seconds, nothing happens for the first three; the welcome texts come when the
  // timer falls below 6, the chip text at 3, and the first round starts at 0.
  void RoundController::Intro(float dt)
  {
    m_timer -= dt;
    if (m_timer >= 6.0f)
      return;
    if (!m_stateEntered)
    {
      m_stateEntered = true;
      CreateText("welcome_text", Vec3(1000.0f, 96.0f, 0.0f));
      CreateText("ToThe_text", Vec3(-1000.0f, 0.0f, 0.0f));
      CreateText("games_text", Vec3(1000.0f, -96.0f, 0.0f));
      Play("crowd_cheer00");
      Play("crowd_cheer01");
      Play("switch_on");
      if (Level1_Logic *logic = LevelLogic())
        logic->musicStarted = false;
      if (m_space)
        m_space->GetHooks().Call(Events::TogglePan);
    }
    if (m_timer <= 3.0f && !m_mostChipsShown)
    {
      m_mostChipsShown = true;
      CreateText("mostChips_text", Vec3(1000.0f, 32.0f, 0.0f));
    }
    if (m_timer <= 0.0f)
    {
      m_state = STATE_ROUND_START;
      m_stateEntered = false;
      m_mostChipsShown = false;
      m_timer = ROUND_START_TIME;
      GameObject *bottom = CreateText("round_number_bottom", Vec3(0.0f, -490.0f, 0.0f));
      // The plate is created once and kept by handle, so ShowRoundPlate can update the same object
      // in each round.
      m_roundNumberBottom = bottom ? bottom->m_self : Handle::null;
    }
  }

  void RoundController::RoundStart(float dt)
  {
    if (!m_stateEntered)
    {
      m_stateEntered = true;
      RoundText::Configure(CreateText("round_text", TEXT_FROM_LEFT), true, true, -1, -1.0f);
      RoundText::Configure(CreateText("round_number", NUMBER_FROM_RIGHT), false, false, m_round, -1.0f);
      m_resultsShown = m_coinTotalsShown = m_personalSlotDoneSent = false;
      if (m_space)
        m_space->GetHooks().Call(Events::RoundStart);
      ShowRoundPlate();
    }
    m_timer -= dt;
    if (m_timer <= 0.0f)
    {
      m_state = STATE_IN_ROUND;
      // InRound idles while this is false, so the slot machine can take as long as it needs;
      // OnSlotFinished sets it and fills the timer. Opening slotAllowed is what lets the level
      // logic create that machine.
      m_roundRunning = false;
      m_awardsGiven = false;
      if (Level1_Logic *logic = LevelLogic())
        logic->slotAllowed = true;
      for (bool &shown : m_countdownShown)
        shown = false;
    }
  }

  // Setting the same start and end frame holds the animation on one picture, the one whose index
  // is the round number. A negative round is skipped because the cast to unsigned would turn it
  // into a huge frame.
  void RoundController::ShowRoundPlate()
  {
    GameObject *bottom = m_space ? m_space->GetObject(m_roundNumberBottom) : nullptr;
    if (AniSprite *sprite = bottom ? bottom->GetComponent<AniSprite>(EComponent::AniSprite) : nullptr;
        sprite && m_round >= 0)
    {
      sprite->SetStartFrame(static_cast<unsigned>(m_round));
      sprite->SetEndFrame(static_cast<unsigned>(m_round));
    }
  }

  // With the round number at its maximum, the increment at the end of RoundOver passes m_rounds
  // and leads to game over. The current state gets five more seconds.
  void RoundController::MakeLastRound()
  {
    m_timer = 5.0f;
    m_round = m_rounds;
    ShowRoundPlate();
  }

  void RoundController::InRound(float dt)
  {
    if (!m_roundRunning)
      return;
    m_timer -= dt;
    // Adding one shows the seconds as started, not as completed: 4.3 left reads 5, and 0.5 left
    // reads 1.
    m_countdownText = std::to_string(static_cast<int>(m_timer) + 1);
    if (!m_lightPatternSent)
    {
      m_lightPatternSent = true;
      if (m_space)
        m_space->GetHooks().Call(Events::SetLightPattern, 2);
    }
    if (m_timer <= 0.0f)
    {
      m_state = STATE_ROUND_OVER;
      m_timer = ROUND_OVER_TIME;
      // The logic is parked in the slot phase with slots closed, so it stops running the played
      // mode at once but creates no machine until the next RoundStart opens the slots again.
      if (Level1_Logic *logic = LevelLogic())
      {
        logic->slotAllowed = false;
        logic->mode = static_cast<int>(GameMode::SlotPhase);
      }
      m_lightPatternSent = false;
      m_stateEntered = false;
      m_roundOverSent = false;
      return;
    }
    if (m_timer <= 6.0f)
      FinalCountdown();
  }

  // Number n belongs to the window above n - 1 up to n: at 4.2 seconds the 5 appears, at 3.9 the
  // 4. Between 6 and 5 seconds nothing matches. The flags are cleared by RoundStart.
  void RoundController::FinalCountdown()
  {
    for (int n = 5; n >= 1; --n)
    {
      bool &shown = m_countdownShown[n - 1];
      if (shown || !(static_cast<float>(n - 1) < m_timer && m_timer <= static_cast<float>(n)))
        continue;
      shown = true;
      Play("three_quick_beeps");
      Play("three_quick_beeps");
      RoundText::Configure(CreateText("round_number", NUMBER_FROM_RIGHT), false, false, n, 10.0f);
    }
  }

  void RoundController::DrawClock()
  {
    if (m_state != STATE_IN_ROUND)
      return;
    // The clock stands still for the first three seconds: a length of 60 reads 57 until the timer
    // passes 57, where InRound's own text also gives 57 and the count goes on without a jump.
    if (m_timer > m_roundLength - 3.0f)
      m_countdownText = std::to_string(static_cast<int>(m_roundLength - 3.0f));
    // The offset follows the width of the text. The marks are one below the number shown, because
    // of the added one: 8.9 reads 9, a single digit, and 18.9 reads 19.
    float x = -60.0f;
    if (m_timer < 9.0f)
      x = -30.0f;
    else if (m_timer < 19.0f)
      x = -50.0f;
    Surface::SetPos(x, 510.0f);
    Surface::SetColorEx(0.9f, 0.9f, 0.15f, 1.0f);
    Surface::SetRotation(0.0f);
    Surface::DrawString(m_countdownText.c_str(), 90.0f, 90.0f, m_font);
  }

  // Plays the ending by marks on the falling timer: the round-up text and event from 23 to 21,
  // results and awards from 21 to 15.5, the bonus text from 15 to 11, then the coin totals. The
  // timer is stepped last, so the steps above see the value the previous frame left.
  void RoundController::RoundOver(float dt)
  {
    HookManager *hooks = m_space ? &m_space->GetHooks() : nullptr;
    if (m_timer >= 21.0f && !m_roundOverSent)
    {
      m_roundOverSent = true;
      Play("slot_digital_bell2");
      Play("slot_digital_bell2");
      RoundText::Configure(CreateText("roundUp_text", TEXT_FROM_LEFT), true, true, -1, -1.0f);
      if (hooks)
        hooks->Call(Events::RoundOver);
    }
    if (m_timer >= 15.5f && m_timer < 21.0f)
    {
      if (!m_resultsShown)
      {
        m_resultsShown = true;
        GameObject *results = CreateText("ResultsTV", RESULTS_POSITION);
        RoundResults::Show(results, m_owner, m_mode, -1.0f);
        if (Level1_Logic *logic = LevelLogic())
          logic->KillAllPlayers();
        if (hooks)
        {
          hooks->Call(Events::DestroyPickups);
          hooks->Call(Events::SetLightPattern, 3);
        }
        Play(RandomInt(0, 1) != 0 ? "crowd_cheer00" : "crowd_cheer01");
      }
      if (!m_awardsGiven)
      {
        m_awardsGiven = true;
        GiveAwards();
      }
    }
    if (m_timer >= 11.0f && m_timer < 15.0f && !m_bonusTextShown)
    {
      m_bonusTextShown = true;
      // The round number has not been raised yet, so this asks whether another round follows: with
      // m_rounds at 3, rounds 1 and 2 show the coin bonus and round 3 the chip bonus.
      CreateText(m_round + 1 <= m_rounds ? "coinBonus_text" : "chipBonus_text", Vec3(-1000.0f, 100.0f, 0.0f));
    }
    if (m_timer >= 0.1f && m_timer < 11.0f)
    {
      if (!m_coinTotalsShown)
      {
        m_coinTotalsShown = true;
        ShowCoinTotals();
      }
      bool allDone = true;
      for (Handle total : m_coinTotals)
      {
        GameObject *object = m_space ? m_space->GetObject(total) : nullptr;
        if (!PersonalSlotSpawner::CountingDone(object))
          allDone = false;
      }
      if (allDone && !m_personalSlotDoneSent)
      {
        // The event also reaches OnPersonalSlotDone here, which sets the timer back to 5. Sending
        // it every frame would keep the timer from ever running out, so the flag is set before the
        // call.
        m_personalSlotDoneSent = true;
        if (hooks)
          hooks->Call(Events::PersonalSlotDone);
      }
    }
    m_timer -= dt;
    if (m_timer <= 0.0f)
    {
      ++m_round;
      if (m_round > m_rounds)
      {
        m_state = STATE_GAME_OVER;
        if (Level1_Logic *logic = LevelLogic())
          logic->mode = static_cast<int>(GameMode::GameOver);
        m_stateEntered = false;
      }
      else
        m_state = STATE_ROUND_START;
      // Game over replaces this value with its own on its first frame.
      m_timer = ROUND_START_TIME;
      m_resultsShown = false;
      m_bonusTextShown = false;
    }
  }

  void RoundController::GiveAwards()
  {
    ChipController *chips = Chips();
    if (!chips)
      return;
    // Modes outside these three, coin rain among them, give no awards.
    switch (static_cast<GameMode>(m_mode))
    {
    case GameMode::FreeForAll:
      chips->FFAAwards();
      break;
    case GameMode::DeathTag:
      chips->JuggAwards();
      break;
    case GameMode::SuddenDeath:
      chips->SDAwards();
      break;
    default:
      break;
    }
  }

  // Creates a total for each of the four slots, however many play, and keeps the handles so that
  // RoundOver can wait until the counting is done. The fast setting is for the last round.
  void RoundController::ShowCoinTotals()
  {
    bool fast = m_round + 1 > m_rounds;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      GameObject *total = CreateText(COIN_TOTALS[i], m_coinTotalPositions[i]);
      m_coinTotals[i] = total ? total->m_self : Handle::null;
      PersonalSlotSpawner::Setup(total, i, m_owner, fast);
    }
    if (m_space)
      m_space->GetHooks().Call(Events::SetLightPattern, 1);
  }

  // The first call only shows the text and fills the timer; the results follow three seconds
  // later, at 20. The timer then stops at zero and the state stays until someone presses back.
  void RoundController::GameOver(float dt)
  {
    if (!m_stateEntered)
    {
      m_stateEntered = true;
      CreateText("gameOver_text", TEXT_FROM_LEFT);
      m_timer = GAME_OVER_TIME;
      return;
    }
    if (m_timer <= 20.0f && !m_resultsShown)
    {
      m_resultsShown = true;
      GameObject *results = CreateText("ResultsTV", RESULTS_POSITION);
      RoundResults::Show(results, m_owner, static_cast<int>(GameMode::GameOver), 15.0f);
      if (m_space)
        m_space->GetHooks().Call(Events::SetLightPattern, 4);
      Play("crowd_cheer00");
      Play("crowd_cheer01");
    }
    if (m_timer > 0.0f)
      m_timer -= dt;
    bool back = false;
    if (GameObject *owner = GetOwner())
      if (GamePad *pad = owner->GetComponent<GamePad>(EComponent::GamePad))
        for (int i = 0; i < MATCH_PLAYERS; ++i)
        {
          pad->SetGamepadIndex(i);
          // One pad component is pointed at each index in turn. The button test stands left of the
          // or, so every pad is asked even after one has answered yes.
          back = pad->ButtonPressed(BUTTON_BACK) || back;
        }
    if (back || Keyboard::IsDown(KEY_BACKSPACE))
      if (g_Engine)
        g_Engine->ChangeLevel("Lobby");
  }
}
