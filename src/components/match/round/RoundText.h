#pragma once

#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A title or a number that flies across the screen between rounds: fast
  // from the edge, slowly through the middle, fast out again, and gone once
  // it is far enough away. Speeds are per frame, as the screens were timed.
  class RoundText : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void LogicUpdate(float dt);

    // The flying text of the object, if it has one: a negative number or
    // speed leaves that setting alone.
    static void Configure(GameObject *object, bool leftToRight, bool isText, int number, float middleSpeed);

    float timer = 3.0f;
    bool text = true;
    int number = 1;
    bool LeftToRight = false;
    float initialSpeed = 80.0f;
    float middleSpeed = 2.5f;
    float killRange = 1000.0f;

  private:
    void ShowNumber();

    Handle transform = Handle::null;
    Handle sprite = Handle::null;
    bool lowSwooshPlayed = false;
    bool outOfMiddle = true;
  };
}
