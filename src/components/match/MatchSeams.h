#pragma once

#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;

  // What the match flow asks of components that other parts of the game own:
  // the players' controllers and combat records, the level events, the screen
  // texts, the results screen, the coin counters, animated sprites and the
  // level slot machine. Each entry is filled by the part that owns the
  // component (at start-up, once it is built); an entry left empty does
  // nothing and answers "no", so a round still runs from start to end with
  // whatever is there. Every object passed in is resolved by the caller in
  // the same call; nothing here keeps it.
  struct MatchSeams
  {
    // Players ------------------------------------------------------------
    // The player's hit points truncated toward zero; false when the object
    // has no player controller.
    bool (*playerHealth)(GameObject *player, int *health) = nullptr;
    // Kills the player with no killer; false when it has no player controller.
    bool (*killPlayer)(GameObject *player) = nullptr;
    // Applies the round's modifiers and the player's loadout bits to a new
    // player object; returns the player number it applied them for, or -1.
    int (*applyModifiers)(GameObject *player, int modA, int modB, const int *loadout) = nullptr;
    // Turns the spawn blink of a respawned player on.
    void (*startSpawnBlink)(GameObject *player) = nullptr;
    // Gives the new juggernaut a damage boost, +50 hit points and +50 shields.
    void (*empowerJuggernaut)(GameObject *player) = nullptr;
    // Makes the effect object follow the player's Transform.
    void (*followPlayer)(GameObject *effect, GameObject *player) = nullptr;

    // Level events (the grinder, the asteroids, the pinwheel) ------------
    // A new event of the kind (0 big grinder, 1 asteroids, 2 pinwheel), owned
    // by the caller until it hands it to destroyEvent.
    void *(*createEvent)(int kind) = nullptr;
    void (*startEvent)(void *event, GameObject *level) = nullptr;
    void (*updateEvent)(void *event, float dt) = nullptr;
    void (*destroyEvent)(void *event) = nullptr;

    // Screen texts, results and counters ---------------------------------
    // A flying text's settings; a negative number or speed leaves that setting alone.
    void (*setRoundText)(GameObject *text, bool leftToRight, bool isText, int number, float middleSpeed) = nullptr;
    // The results screen's figures come from the source object.
    void (*setResults)(GameObject *results, Handle source, int mode, float displayTime) = nullptr;
    void (*setCoinTotal)(GameObject *total, int player, Handle level, bool fast) = nullptr;
    bool (*coinTotalDone)(GameObject *total) = nullptr;
    // The frame range of an animated sprite; false when it has none.
    bool (*setFrameRange)(GameObject *object, int first, int last) = nullptr;
    void (*setSpriteTexture)(GameObject *object, const char *texture) = nullptr;
    // The level slot machine's round and the mode it had last.
    void (*setSlotMachine)(GameObject *machine, int round, int previousMode) = nullptr;
  };

  MatchSeams &GetMatchSeams();
}
