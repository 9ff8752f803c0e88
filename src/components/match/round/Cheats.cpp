/*
 * Feeds each button press of the owner to four six-step sequences, which advance independently, so
 * one press can move several forward. Advance keeps the progress and flips a sequence's active
 * flag on completion. OnButtonPressed then applies the first and the fourth flag within the same
 * press.
 */
#include "components/match/round/Cheats.h"

#include "components/combat/players/PlayerController.h"
#include "modules/functionbinding/Function.h"
#include "systems/audio/SoundInstance.h"
#include "systems/audio/VantorAudio.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    constexpr int UP = 4;
    constexpr int DOWN = 5;
    constexpr int LEFT = 6;
    constexpr int RIGHT = 7;
    // The row number decides the effect: INVULNERABLE and WIN index this table, so reordering rows
    // changes which buttons do what.
    constexpr int BUTTONS[Cheats::SEQUENCES][6] = {
        {UP, UP, DOWN, DOWN, LEFT, RIGHT},
        {UP, DOWN, UP, DOWN, UP, DOWN},
        {UP, UP, UP, UP, UP, UP},
        {UP, RIGHT, DOWN, LEFT, UP, DOWN},
    };
    constexpr int INVULNERABLE = 0;
    constexpr int WIN = 3;
  }

  Cheats::Cheats()
  {
    for (int s = 0; s < SEQUENCES; ++s)
      for (int i = 0; i < 6; ++i)
        m_sequences[s].buttons[i] = BUTTONS[s][i];
  }

  void Cheats::Initialize()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Cheats::LogicUpdate>());
    if (GameObject *owner = GetOwner())
    {
      // Connected to the owner's hooks and not to the space's, so other players' presses don't
      // arrive here.
      owner->GetHooks().Connect(Events::ButtonPressed, m_self, BindFunction<&Cheats::OnButtonPressed>());
      m_player = owner->GetComponentHandle(EComponent::PlayerController);
    }
  }

  void Cheats::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void Cheats::LogicUpdate(float) {}

  // The set flags form an unbroken run from the start, and the first unset one marks the expected
  // button. After UP, UP on the first sequence, next is 2 and DOWN is expected; a third UP clears
  // everything and leaves progress at 0, not at 1.
  void Cheats::Advance(CheatSequence &sequence, int button)
  {
    int next = 0;
    while (next < 6 && sequence.progress[next])
      ++next;
    if (next < 6 && button == sequence.buttons[next])
    {
      sequence.progress[next] = true;
      if (next == 5)
      {
        // The sixth button flips the flag, so entering the sequence a second time turns it off.
        sequence.active = !sequence.active;
        if (g_Audio)
        {
          SoundInstance sound(1.0f);
          g_Audio->Play("weapon_pickup", &sound);
        }
        for (bool &flag : sequence.progress)
          flag = false;
      }
      return;
    }
    // A wrong button does not count as the start of a new attempt.
    for (bool &flag : sequence.progress)
      flag = false;
  }

  void Cheats::OnButtonPressed(int button)
  {
    for (CheatSequence &sequence : m_sequences)
      Advance(sequence, button);
    // Written on every press, so completing the sequence again switches it off.
    if (PlayerController *player = m_space ? m_space->GetHandles().GetAs<PlayerController>(m_player) : nullptr)
      player->m_combat.m_invulnerable = m_sequences[INVULNERABLE].active;
    // Tested after the sequences have advanced, so the completing press already sends the event.
    if (m_sequences[WIN].active && m_space)
      m_space->GetHooks().Call(Events::CheatWin);
  }
}
