#pragma once

#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  class PointLight;

  // The arena level's own lights. When the level starts it creates six spawn
  // lights (one per player corner and two in the centre) and switches them on
  // in three stages over 3 seconds, with a switch sound each, while every light
  // group is held dark; afterwards the two centre lights ramp up and breathe.
  // "ToggleLevelLights" switches the six off or on and gives the two halves of
  // the light groups a rising and falling letter pattern.
  class Level1_Lighting : public GameComponent
  {
  public:
    static constexpr int LIGHT_COUNT = 6;
    static constexpr float INTRO_SECONDS = 3.0f;

    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void RunIntro(float dt);
    void ToggleLevelLights();

    // The point light of light i (0..5); null when it or its object is gone.
    PointLight *Light(int index);

    bool m_lightsCreated = false;
    bool m_stage1 = false;
    bool m_stage2 = false;
    bool m_stage3 = false;
    float m_introTimer = INTRO_SECONDS;
    Handle m_lightObjects[LIGHT_COUNT] = {Handle::null, Handle::null, Handle::null,
                                          Handle::null, Handle::null, Handle::null};
    Vec3 m_lightPositions[LIGHT_COUNT] = {Vec3(-795.0f, -361.0f, 0.0f), Vec3(795.0f, -361.0f, 0.0f),
                                          Vec3(795.0f, 361.0f, 0.0f),   Vec3(-795.0f, 361.0f, 0.0f),
                                          Vec3(-200.0f, 0.0f, 0.0f),    Vec3(200.0f, 0.0f, 0.0f)};
    float m_glowClock = 0.0f;
    bool m_lightsOn = false;
    float m_glowMix = 1.0f;
    bool m_glowRising = false;
    bool m_introRunning = true;
    // The names of the sounds the intro played, in order: what a tester or
    // the debug tools can read back.
    std::vector<std::string> m_soundsPlayed;

  private:
    void CreateLights();
    void SetColor(int index, const LightColor &color);
    void SetIntensity(int index, float intensity);
    void Play(const char *sound);
  };
}
