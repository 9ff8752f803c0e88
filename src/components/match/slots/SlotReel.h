#pragma once

namespace Framework
{
  // One reel of a slot machine: a window one symbol high over a vertical
  // strip of equal symbols, scrolled by moving the window's v offset (the
  // strip repeats outside 0..1).
  struct SlotReel
  {
    float stopTimer = 0.0f;
    // Texture heights per second.
    float speed = 0.0f;
    // The v offset of the top of the window.
    float position = 0.0f;
    // The symbol height rounded down to a hundredth, so the next symbol never peeks in.
    float window = 0.0f;
    float symbol = 0.0f;
    // The symbol the reel lands on; -1 while not chosen.
    int result = -1;
    int spinTexture = 0;
    int stopTexture = 0;
    bool stopping = false;
    bool spinning = false;
    bool timed = false;
  };
}
