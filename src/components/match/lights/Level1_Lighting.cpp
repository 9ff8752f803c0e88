/*
 * Creates and animates the level's six point lights and steers the light groups along with them.
 * The first updates after Initialize belong to the intro, which creates the lights, holds the
 * groups dark and lights the six in pairs; after that each update only moves the intensity of
 * lights 4 and 5. The lights are kept as handles and looked up at each use, so one that has gone
 * is skipped while the others carry on. The groups are reached through LightingEvent on the
 * space's hooks, timed for the intro and permanent for the toggle.
 */
#include "components/match/lights/Level1_Lighting.h"

#include "components/graphics/PointLight.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/lights/LightPatternController.h"
#include "components/match/MatchObjects.h"
#include "engine/hooks/Events.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    const char *const SPAWN_LIGHT = "SpawnLight";
    // 33 letters rising from 'j' to 'z' and back.
    const char *const SWEEP = "jklmnopqrstuvwxyzyxwvutsrqponmlkj";
    constexpr float STAGE_INTENSITY = 200.0f;
    constexpr float GLOW_HIGH = 90.0f;
    constexpr float GLOW_LOW = 60.0f;
    constexpr float GLOW_RAMP_SECONDS = 5.0f;
    constexpr float GLOW_RATE = 0.25f;

    // The colours of lights 1..6: the four player corners, then two white.
    const LightColor LIGHT_COLORS[Level1_Lighting::LIGHT_COUNT] = {
        {0.1f, 1.0f, 0.1f, 0.0f}, {1.0f, 0.1f, 0.1f, 0.0f}, {1.0f, 0.1f, 1.0f, 0.0f},
        {0.1f, 0.1f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};

    // Index must be 0 to 5; it is not checked here. The table's own intensity is 0, so the
    // caller's value is what makes the light visible.
    LightColor AtIntensity(int index, float intensity)
    {
      LightColor color = LIGHT_COLORS[index];
      color.a = intensity;
      return color;
    }
  }

  void Level1_Lighting::Initialize()
  {
    if (m_space)
    {
      HookManager &hooks = m_space->GetHooks();
      hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&Level1_Lighting::LogicUpdate>());
      hooks.Connect(Events::ToggleLevelLights, m_self, BindFunction<&Level1_Lighting::ToggleLevelLights>());
    }
    // Rewinds the intro and the glow but leaves m_lightsCreated alone, so a second Initialize
    // replays the intro on the lights that already exist.
    m_stage1 = m_stage2 = m_stage3 = false;
    m_glowClock = 0.0f;
    // The mix starts at 1 because the ramp ends at GLOW_HIGH: the breathing takes over at 90
    // without a jump.
    m_glowMix = 1.0f;
    m_glowRising = false;
    m_introRunning = true;
    m_introTimer = INTRO_SECONDS;
  }

  void Level1_Lighting::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  PointLight *Level1_Lighting::Light(int index)
  {
    if (index < 0 || index >= LIGHT_COUNT || !m_space)
      return nullptr;
    GameObject *object = m_space->GetObject(m_lightObjects[index]);
    return object ? object->GetComponent<PointLight>(EComponent::PointLight) : nullptr;
  }

  void Level1_Lighting::SetColor(int index, const LightColor &color)
  {
    if (PointLight *light = Light(index))
      light->SetBrightness(color);
  }

  // Touches only the intensity, so the light keeps the hue that SetColor gave it.
  void Level1_Lighting::SetIntensity(int index, float intensity)
  {
    if (PointLight *light = Light(index))
      light->m_brightness.a = intensity;
  }

  void Level1_Lighting::Play(const char *sound)
  {
    // The name is recorded before the owner is looked up, so the list grows even when there is
    // nothing to play the sound on.
    m_soundsPlayed.emplace_back(sound);
    if (GameObject *owner = GetOwner())
      MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), sound);
  }

  void Level1_Lighting::CreateLights()
  {
    m_lightsCreated = true;
    for (int i = 0; i < LIGHT_COUNT; ++i)
    {
      // A missing archetype leaves the slot empty; the lights that exist still run.
      GameObject *object = MatchObjects::CreateAt(m_space, SPAWN_LIGHT, m_lightPositions[i]);
      m_lightObjects[i] = object ? object->m_self : Handle::null;
      // The lights start with their colour but at intensity 0, and stay dark until their stage of
      // the intro.
      SetColor(i, AtIntensity(i, 0.0f));
    }
    // Every group dark while the spawn lights come on; each then returns to its defaults.
    LightingEventArgs args;
    // The event is not permanent, so it acts as an override in each light that answers: it lasts
    // as long as the intro and leaves the stored defaults alone.
    args.duration = INTRO_SECONDS;
    args.settings.color = LightColor{0.1f, 0.1f, 0.1f, 0.1f};
    args.settings.fx = BlockLights::FX_STATIC;
    args.settings.value1 = INTRO_SECONDS;
    if (m_space)
      m_space->GetHooks().Call(Events::LightingEvent, LightPatternController::EVERY_GROUP, args);
  }

  void Level1_Lighting::RunIntro(float dt)
  {
    // Creation waits for the first update instead of happening in Initialize, and the flag keeps
    // it to one time.
    if (!m_lightsCreated)
      CreateLights();
    m_introTimer -= dt;
    const float x = m_introTimer;
    // The timer counts down from 3, so the highest band comes first: lights 0 and 2, on one
    // diagonal, then 1 and 3 on the other, then the centre pair. The stage flags keep the sounds
    // to one playing, while the colours are set again on every update of the band.
    if (x >= 2.0f)
    {
      if (!m_stage1)
      {
        m_stage1 = true;
        Play("switch_0");
        Play("switch_1");
      }
      SetColor(0, AtIntensity(0, STAGE_INTENSITY));
      SetColor(2, AtIntensity(2, STAGE_INTENSITY));
    }
    else if (x >= 1.0f)
    {
      if (!m_stage2)
      {
        m_stage2 = true;
        Play("switch_2");
        Play("switch_3");
      }
      SetColor(1, AtIntensity(1, STAGE_INTENSITY));
      SetColor(3, AtIntensity(3, STAGE_INTENSITY));
    }
    else if (x >= 0.0f)
    {
      if (!m_stage3)
      {
        m_stage3 = true;
        Play("switch_on");
        Play("switch_4");
      }
      SetColor(4, AtIntensity(4, STAGE_INTENSITY));
      SetColor(5, AtIntensity(5, STAGE_INTENSITY));
    }
    if (m_introTimer <= 0.0f)
      m_introRunning = false;
  }

  void Level1_Lighting::LogicUpdate(float dt)
  {
    if (m_introRunning)
    {
      RunIntro(dt);
      return;
    }
    // Light 4 stands for the centre pair: once its object is gone the glow clock stops too. If
    // only light 5 is gone, light 4 goes on alone.
    if (!m_space || !m_space->GetObject(m_lightObjects[4]))
      return;
    float intensity;
    // Climbs in a straight line from 0 to 90 over 5 seconds; at 2.5 seconds the intensity is 45.
    if (m_glowClock < GLOW_RAMP_SECONDS)
      intensity = GLOW_HIGH * m_glowClock / GLOW_RAMP_SECONDS;
    else
    {
      // Blends between 60 and 90. At a rate of 0.25 the mix needs 4 seconds from 1 to 0, so a full
      // breath down and up takes about 8. The direction turns just after the mix has passed an
      // end, so the intensity can briefly overshoot by a small amount.
      intensity = GLOW_LOW * (1.0f - m_glowMix) + GLOW_HIGH * m_glowMix;
      if (m_glowMix > 1.0f || m_glowMix < 0.0f)
        m_glowRising = !m_glowRising;
      m_glowMix += m_glowRising ? GLOW_RATE * dt : -GLOW_RATE * dt;
    }
    SetIntensity(4, intensity);
    SetIntensity(5, intensity);
    m_glowClock += dt;
  }

  void Level1_Lighting::ToggleLevelLights()
  {
    m_lightsOn = !m_lightsOn;
    for (int i = 0; i < LIGHT_COUNT; ++i)
      if (PointLight *light = Light(i))
      {
        if (m_lightsOn)
          light->TurnOn();
        else
          light->TurnOff();
      }
    if (!m_space)
      return;
    struct Half
    {
      unsigned mask;
      LightColor color;
    };
    const Half switchedOn[2] = {{LightPatternController::ODD_GROUPS, {0.2f, 0.5f, 1.0f, 0.8f}},
                                {LightPatternController::EVEN_GROUPS, {1.0f, 0.4f, 0.2f, 0.8f}}};
    const Half switchedOff[2] = {{LightPatternController::ODD_GROUPS, {0.1f, 0.8f, 0.2f, 0.8f}},
                                 {LightPatternController::EVEN_GROUPS, {0.1f, 0.2f, 0.8f, 0.8f}}};
    const Half *halves = m_lightsOn ? switchedOn : switchedOff;
    for (int i = 0; i < 2; ++i)
    {
      LightingEventArgs args;
      // Permanent settings become the groups' defaults, so the sweep stays until other permanent
      // settings replace it, and a light in the middle of an override takes it up afterwards.
      args.permanent = true;
      args.settings.color = halves[i].color;
      args.settings.fx = BlockLights::FX_PATTERN;
      // The letters set the intensity while the pattern runs, in place of the 0.8 in the colours:
      // 'j' gives 0.36 and 'z' gives 1.
      args.settings.pattern = SWEEP;
      // Seconds for one pass of the 33 letters: about 0.061 a letter when on and 0.076 when off.
      args.settings.value1 = m_lightsOn ? 2.0f : 2.5f;
      m_space->GetHooks().Call(Events::LightingEvent, halves[i].mask, args);
    }
  }
}
