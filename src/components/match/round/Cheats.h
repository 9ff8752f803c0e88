#pragma once

#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Six pad buttons to press in order; completing them toggles the sequence.
  struct CheatSequence
  {
    int buttons[6] = {};
    bool progress[6] = {};
    bool active = false;
  };

  // Watches the presses of the player's own pad (X, Y and the d-pad, as its
  // player controller reports them) for four button sequences: the first
  // makes the player invulnerable while it is on, the fourth turns every
  // later press into a win for the level logic ("CheatWin"); the other two
  // do nothing but toggle.
  class Cheats : public GameComponent
  {
  public:
    Cheats();
    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void OnButtonPressed(int button);
    // One press against one sequence: the next button advances it (the sixth
    // completes it), any other button clears its progress.
    void Advance(CheatSequence &sequence, int button);

    static constexpr int SEQUENCES = 4;

    Handle m_player = Handle::null;
    CheatSequence m_sequences[SEQUENCES];
    // Shown in the tweak bar; nothing reads it.
    bool enabled = false;
  };
}
