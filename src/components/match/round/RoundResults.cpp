/*
 * Takes a results panel from its landing to its departure. Show gives the panel a source, a mode
 * and a display time; each LogicUpdate then runs Land until the panel is down, and after that
 * marks the winners, brings in their chips and, for a round's results, flies the panel off once
 * the time is used up. Draw reads the figures from the source's ChipController on each PostDraw,
 * so no copy is kept here. The flags set by FindWinners feed both the chips and WinnerLine, so it
 * has to run before them.
 */
#include "components/match/round/RoundResults.h"

#include "components/graphics/Sprite.h"
#include "components/match/round/ChipController.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/RoundText.h"
#include "components/transform/Transform.h"
#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/Surface.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <cstdio>
#include <string>

namespace Framework
{
  bool RoundResults::s_impactPlayed = false;
  const char *const RoundResults::LEAVE_PROMPT = "Press Back on a pad or Backspace for the lobby";

  namespace
  {
    // Both tables are indexed by player, with player 1 at the top, so a winner's chip lines up
    // roughly with that player's row of figures.
    constexpr float ROW_HEIGHTS[MATCH_PLAYERS] = {232.0f, 106.0f, -32.0f, -172.0f};
    constexpr float CHIP_HEIGHTS[MATCH_PLAYERS] = {252.0f, 116.0f, -42.0f, -210.0f};
    // The game-over verdict and the way out, under the standings.
    constexpr float VERDICT_HEIGHT = -240.0f;
    constexpr float PROMPT_HEIGHT = -300.0f;
  }

  // Call this after Initialize, which puts m_showTimer back to 6 s and would undo a display time
  // given earlier. In GameOver mode the timer is not counted down, so the value only has to be
  // above 0 for Draw to show anything and above 0.75 for the winner chips to stay in place.
  void RoundResults::Show(GameObject *object, Handle source, int mode, float displayTime)
  {
    RoundResults *results = object ? object->GetComponent<RoundResults>(EComponent::RoundResults) : nullptr;
    if (!results)
      return;
    results->m_source = source;
    results->mode = mode;
    // The round controller passes -1 for a round's results: the screen
    // keeps its own display time (the final results are given 15 s).
    if (displayTime >= 0.0f)
      results->m_showTimer = displayTime;
  }

  void RoundResults::Initialize()
  {
    m_arriveTimer = 0.5f;
    m_showTimer = 6.0f;
    m_arrived = false;
    m_showing = false;
    m_verdictLogged = false;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      m_isWinner[i] = false;
      m_winnerChips[i] = Handle::null;
    }
    m_titleFont = Surface::GetFontID("aircruiser");
    m_valueFont = Surface::GetFontID("BN_Jinx");
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&RoundResults::LogicUpdate>());
    hooks.Connect(Events::PostDraw, m_self, BindFunction<&RoundResults::Draw>());
    if (GameObject *owner = GetOwner())
    {
      transform = owner->GetComponentHandle(EComponent::Transform);
      sprite = owner->GetComponentHandle(EComponent::Sprite);
    }
  }

  void RoundResults::Remove()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::PostDraw, m_self);
  }

  // Looks the controller up from the handle on each call instead of keeping a pointer, because
  // components can move when objects are created. Callers must check for null.
  ChipController *RoundResults::Source()
  {
    GameObject *source = m_space ? m_space->GetObject(m_source) : nullptr;
    return source ? source->GetComponent<ChipController>(EComponent::ChipController) : nullptr;
  }

  // The moves are per update, while m_arriveTimer counts seconds, so the distance travelled
  // depends on the update rate. At 60 updates a second the 0.5 s give about 12 drops of 80 (960
  // down), 6 bounces of 40 (240 up) and 12 settling steps of 20 (240 down). A change to one step
  // size shifts the resting place.
  void RoundResults::Land(float dt)
  {
    Transform *place = m_space ? m_space->GetHandles().GetAs<Transform>(transform) : nullptr;
    if (!place)
    {
      // Without a Transform there is nothing to animate, so the panel counts as landed and the
      // figures can still appear.
      m_arrived = true;
      return;
    }
    Vec3 position = place->GetTranslation();
    float rotation = place->GetRotation();
    float t = m_arriveTimer;
    if (t >= 0.3f)
      position.y -= 80.0f;
    else if (t >= 0.2f)
    {
      if (!s_impactPlayed)
      {
        s_impactPlayed = true;
        if (GameObject *owner = GetOwner())
          MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), "impact1");
      }
      position.y += 40.0f;
      rotation += 0.035f;
    }
    else
    {
      position.y -= 20.0f;
      rotation -= 0.017f;
    }
    m_arriveTimer -= dt;
    if (m_arriveTimer <= 0.0f)
    {
      // The tilt does not cancel out by itself: about 6 steps of 0.035 against 12 of 0.017 leave a
      // small remainder, which is cleared here.
      rotation = 0.0f;
      m_arrived = true;
    }
    place->SetTranslation(position);
    place->SetRotation(rotation);
  }

  // The largest figure wins and ties share it: chips of 3, 5, 5 and 0 mark players 2 and 3. Modes
  // without a branch here, such as SuddenDeath, mark nobody and so get no chips.
  void RoundResults::FindWinners()
  {
    ChipController *chips = Source();
    if (!chips)
      return;
    float figures[MATCH_PLAYERS] = {};
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      if (mode == static_cast<int>(GameMode::FreeForAll))
        figures[i] = static_cast<float>(chips->m_roundKills[i]);
      else if (mode == static_cast<int>(GameMode::DeathTag))
        figures[i] = chips->m_roundItTime[i];
      else if (mode == static_cast<int>(GameMode::GameOver))
        figures[i] = static_cast<float>(chips->m_chips[i]);
      else
        return;
    }
    float best = 0.0f;
    for (float figure : figures)
      if (figure > best)
        best = figure;
    // Four zeros would otherwise tie as the best figure and make everybody a winner.
    if (best <= 0.0f)
      return;
    // Exact float comparison works because best is a copy of one of these figures.
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (figures[i] == best)
        m_isWinner[i] = true;
  }

  // Makes at most one chip per update and moves the existing ones. m_chipSpawned keeps a chip that
  // has been destroyed from being made again.
  void RoundResults::MoveWinnerChips()
  {
    if (!m_space)
      return;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      GameObject *chip = m_space->GetObject(m_winnerChips[i]);
      if (!chip)
      {
        if (m_isWinner[i] && !m_chipSpawned[i])
        {
          // Creating may move the pools: nothing of this frame is used after.
          GameSpace *space = m_space;
          Handle self = m_self;
          GameObject *made = MatchObjects::CreateAt(space, "winner_chip", Vec3(-1000.0f, CHIP_HEIGHTS[i], 0.0f));
          if (RoundResults *again = space->GetHandles().GetAs<RoundResults>(self))
          {
            again->m_winnerChips[i] = made ? made->m_self : Handle::null;
            again->m_chipSpawned[i] = true;
          }
          return;
        }
        continue;
      }
      Transform *place = chip->GetComponent<Transform>(EComponent::Transform);
      if (!place)
        continue;
      Vec3 position = place->GetTranslation();
      // A chip enters from x = -1000 and stops at -700 after 6 steps of 50. In the last 0.75 s it
      // leaves by 120 per update; once it is left of -700 both moves apply, for a net 70 to the
      // left.
      if (position.x < -700.0f)
        position.x += 50.0f;
      if (m_showTimer <= 0.75f)
        position.x -= 120.0f;
      place->SetTranslation(position);
    }
  }

  void RoundResults::LogicUpdate(float dt)
  {
    // m_showing is set one update after the landing ends, so the winners and figures first appear
    // with the panel at rest.
    if (!m_arrived)
    {
      Land(dt);
      if (mode == static_cast<int>(GameMode::GameOver) && m_space)
        if (Sprite *picture = m_space->GetHandles().GetAs<Sprite>(sprite))
          picture->SetTexture("screen_end.png");
    }
    else
      m_showing = true;
    if (m_showing)
    {
      FindWinners();
      if (mode == static_cast<int>(GameMode::GameOver) && !m_verdictLogged)
      {
        // Logged only after FindWinners has run, as WinnerLine would otherwise report no winner.
        m_verdictLogged = true;
        Trace(TRACE_DEBUG, "Game over: %s %s", WinnerLine().c_str(), LEAVE_PROMPT);
      }
      GameSpace *space = m_space;
      Handle self = m_self;
      MoveWinnerChips();
      // A chip made this frame may have moved this component.
      RoundResults *again = space ? space->GetHandles().GetAs<RoundResults>(self) : nullptr;
      // If the component has moved, this points at its old place and no member may be touched. The
      // rest of the update is skipped, including one step of m_showTimer.
      if (again != this)
        return;
    }
    // The final results end here: their timer stands still and they never fly out.
    if (mode == static_cast<int>(GameMode::GameOver) || !m_space)
      return;
    if (m_showTimer <= 0.0f)
    {
      Transform *place = m_space->GetHandles().GetAs<Transform>(transform);
      if (place)
      {
        Vec3 position = place->GetTranslation();
        position.y += 70.0f;
        place->SetTranslation(position);
        if (position.y >= 950.0f)
        {
          // The chips are separate objects known through these handles, so they are destroyed
          // before the panel that holds the handles.
          for (Handle chip : m_winnerChips)
            if (GameObject *object = m_space->GetObject(chip))
              object->Destroy();
          if (GameObject *owner = GetOwner())
            owner->Destroy();
        }
      }
    }
    // This also runs during the landing, so the display time includes the half second of arrival.
    m_showTimer -= dt;
  }

  void RoundResults::DrawCentred(const char *text, float y, float size, int font, float r, float g, float b)
  {
    const Vec2 extent = Surface::MeasureString(text, size, font);
    Surface::SetPos(-extent.x * 0.5f, y);
    Surface::SetColorEx(r, g, b, 1.0f);
    Surface::SetRotation(0.0f);
    Surface::DrawString(text, size, size, font);
  }

  // Pass exactly one of ints and floats, with an entry per player; floats is read whenever ints is
  // null. Times are padded to five characters, so 7.5 prints as " 7.50".
  void RoundResults::DrawPanel(const char *title, float titleX, float figureX, const int *ints, const float *floats)
  {
    Surface::SetPos(titleX, 310.0f);
    Surface::SetColorEx(0.9f, 0.9f, 0.15f, 1.0f);
    Surface::SetRotation(0.0f);
    Surface::DrawString(title, 21.0f, 21.0f, m_titleFont);
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      char figure[32];
      if (ints)
        std::snprintf(figure, sizeof figure, "%d", ints[i]);
      else
        std::snprintf(figure, sizeof figure, "%5.2f", static_cast<double>(floats[i]));
      Surface::SetPos(figureX, ROW_HEIGHTS[i]);
      Surface::SetColorEx(0.9f, 0.9f, 0.15f, 1.0f);
      Surface::SetRotation(0.0f);
      Surface::DrawString(figure, 50.0f, 50.0f, m_valueFont);
    }
  }

  // The text sits at fixed positions and does not follow the panel, so it is hidden as soon as the
  // timer runs out and the panel starts to leave.
  void RoundResults::Draw()
  {
    if (!m_showing || m_showTimer <= 0.0f)
      return;
    ChipController *chips = Source();
    if (!chips)
      return;
    switch (static_cast<GameMode>(mode))
    {
    case GameMode::FreeForAll:
      DrawPanel("Kills", -300.0f, -300.0f, chips->m_roundKills, nullptr);
      DrawPanel("Deaths", 0.0f, 0.0f, chips->m_roundDeaths, nullptr);
      break;
    case GameMode::DeathTag:
      DrawPanel("Time Being IT", -300.0f, -300.0f, nullptr, chips->m_roundItTime);
      break;
    case GameMode::SuddenDeath:
      DrawPanel("Time Alive", -100.0f, -100.0f, nullptr, chips->m_roundAliveTime);
      break;
    case GameMode::GameOver:
      DrawPanel("Total Kills", -425.0f, -375.0f, chips->m_totalKills, nullptr);
      DrawPanel("Total Deaths", -225.0f, -175.0f, chips->m_totalDeaths, nullptr);
      DrawPanel("Tagged Time", 25.0f, 50.0f, nullptr, chips->m_totalItTime);
      break;
    default:
      return;
    }
    DrawPanel("Total Chips", 275.0f, 300.0f, chips->m_chips, nullptr);
    if (static_cast<GameMode>(mode) == GameMode::GameOver)
    {
      // Under the standings, where the game-over face leaves room.
      const std::string verdict = WinnerLine();
      DrawCentred(verdict.c_str(), VERDICT_HEIGHT, 44.0f, m_valueFont, 0.95f, 0.95f, 0.95f);
      DrawCentred(LEAVE_PROMPT, PROMPT_HEIGHT, 22.0f, m_titleFont, 0.9f, 0.9f, 0.15f);
    }
  }

  std::string RoundResults::WinnerLine() const
  {
    std::string numbers;
    int winners = 0;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (m_isWinner[i])
      {
        ++winners;
        if (!numbers.empty())
          numbers += ", ";
        numbers += std::to_string(i + 1);
      }
    if (winners == 0)
      return "NO WINNER";
    if (winners == 1)
      return "PLAYER " + numbers + " WINS!";
    // "1, 2, 3" reads "1, 2 AND 3".
    size_t last = numbers.rfind(", ");
    // Two or more winners guarantee a separator, so rfind always finds one. For "1, 2, 3" last is
    // 4, and skipping the two separator characters leaves "3".
    return "PLAYERS " + numbers.substr(0, last) + " AND " + numbers.substr(last + 2) + " WIN!";
  }
}
