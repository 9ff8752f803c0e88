#pragma once

#include <string>
#include <vector>

#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  class SpriteLight;
  struct LightingEventArgs;

  // An arena light that answers to light groups: it shows its group's default
  // settings, or an override for a while, and runs the settings' effect on
  // its sprite light's intensity every frame. Overrides that interrupt each
  // other are stacked and the interrupted ones resume when they end.
  class BlockLights : public GameComponent
  {
  public:
    enum Effect : unsigned
    {
      FX_STATIC = 0,
      FX_BLINK = 1,
      FX_FLICKER = 2,
      FX_FADE = 3,
      FX_PATTERN = 4,
    };

    // One look of a light: its colour, on flag, effect and the effect's
    // numbers (some of which the running effect keeps its state in).
    struct LightSettings
    {
      LightColor color{0.0f, 0.0f, 0.0f, 0.0f};
      unsigned fx = FX_FADE;
      unsigned ease = 0;
      bool useColor = true;
      bool isOn = true;
      std::string pattern;
      float value1 = 0.6f;
      float value2 = 1.0f;
      float value3 = 5.0f;
      float value4 = 0.0f;
      float value5 = 0.0f;
      float value6 = 0.0f;
      float timer = 0.0f;
      bool phase = false;
    };

    BlockLights();
    // Out of line: the saved events' type is complete only below the class.
    ~BlockLights() override;

    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void OnGroupEvent(unsigned mask, LightingEventArgs &args);
    void ApplyEvent(LightingEventArgs &args);
    void Activate();
    void Restore();

    SpriteLight *Light();
    void RunEffect(float dt);

    int m_group = 0;
    float m_overrideTimer = 0.0f;
    bool m_overrideActive = false;
    LightSettings m_current;
    LightSettings m_defaultSettings;
    std::vector<LightingEventArgs> m_saved;
    std::vector<float> m_savedDurations;
  };

  // What a "LightingEvent" carries: settings made the new defaults
  // (permanent) or shown for a duration.
  struct LightingEventArgs
  {
    float duration = 0.0f;
    bool permanent = false;
    BlockLights::LightSettings settings;
  };
}
