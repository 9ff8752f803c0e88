/*
 * Drives one sprite light from lighting events. Events arrive either through the space, filtered
 * by group mask, or directly through the owning object, and both end in ApplyEvent, which stores
 * new defaults or starts a timed override. Activate then pushes the chosen look to the sprite
 * light and resets the effect's working values, and LogicUpdate counts the override down before
 * running the effect. The current settings are a working copy that the effect changes as it runs,
 * while the defaults stay untouched for the next return to them.
 */
#include "components/match/lights/BlockLights.h"

#include <algorithm>

#include "components/graphics/SpriteLight.h"
#include "engine/hooks/Events.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  BlockLights::~BlockLights() = default;

  // A plain LightSettings starts with an all-zero colour, so the default look is given white at
  // full intensity.
  BlockLights::BlockLights() { m_defaultSettings.color = LightColor{1.0f, 1.0f, 1.0f, 1.0f}; }

  void BlockLights::Initialize()
  {
    if (GameSpace *space = m_space)
    {
      HookManager &hooks = space->GetHooks();
      hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&BlockLights::LogicUpdate>());
      hooks.Connect(Events::LightingEvent, m_self, BindFunction<&BlockLights::OnGroupEvent>());
    }
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Connect(Events::ObjectLightingEvent, m_self, BindFunction<&BlockLights::ApplyEvent>());
    m_current = m_defaultSettings;
  }

  void BlockLights::Remove()
  {
    if (GameSpace *space = m_space)
    {
      space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
      space->GetHooks().Disconnect(Events::LightingEvent, m_self);
    }
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::ObjectLightingEvent, m_self);
  }

  SpriteLight *BlockLights::Light()
  {
    GameObject *owner = GetOwner();
    return owner ? owner->GetComponent<SpriteLight>(EComponent::SpriteLight) : nullptr;
  }

  // The group is a set of bits, and one shared bit with the mask is enough. A light with group 0
  // ignores group events and answers only to those sent to its object.
  void BlockLights::OnGroupEvent(unsigned mask, LightingEventArgs &args)
  {
    if (mask & static_cast<unsigned>(m_group))
      ApplyEvent(args);
  }

  void BlockLights::ApplyEvent(LightingEventArgs &args)
  {
    // Without a sprite light the event is dropped whole; not even new defaults are stored.
    if (!Light())
      return;
    if (args.permanent)
    {
      m_defaultSettings = args.settings;
      // During an override only the stored defaults change; the new look appears once Restore
      // falls back to them.
      if (!m_overrideActive)
      {
        m_current = args.settings;
        Activate();
      }
      return;
    }
    if (m_overrideActive)
    {
      // The interrupted override is saved with the time it had left, and the length of the one
      // interrupting it goes on a second stack. Both stacks must be pushed and popped together,
      // since Restore pairs their last entries.
      LightingEventArgs interrupted;
      interrupted.duration = m_overrideTimer;
      interrupted.settings = m_current;
      m_saved.push_back(interrupted);
      m_savedDurations.push_back(args.duration);
    }
    m_overrideActive = true;
    m_overrideTimer = args.duration;
    m_current = args.settings;
    Activate();
  }

  void BlockLights::Activate()
  {
    SpriteLight *light = Light();
    if (!light)
      return;
    // With useColor off the light keeps the colour and intensity it already has.
    if (m_current.useColor)
      light->m_brightness = m_current.color;
    light->m_isOn = m_current.isOn;
    switch (m_current.fx)
    {
    case FX_BLINK:
    case FX_FLICKER:
      // A zero timer and a false phase make the next RunEffect flip at once, so the effect opens
      // with its value3 side.
      m_current.timer = 0.0f;
      m_current.phase = false;
      break;
    case FX_FADE:
      // value1 is the start, value2 the end and value3 the length. The countdown and the two ends
      // are copied to value4 to value6, so swapping them later leaves the original figures ready
      // for a restart.
      m_current.value4 = m_current.value3;
      m_current.value6 = m_current.value1;
      m_current.value5 = m_current.value2;
      break;
    case FX_PATTERN:
      // Overwrites value3 with the letter count and puts the index one past the end, with no wait
      // left. The next RunEffect therefore steps, wraps to 0 and shows the first letter.
      m_current.value3 = static_cast<float>(m_current.pattern.size());
      m_current.value2 = 0.0f;
      m_current.value4 = m_current.value3;
      break;
    default:
      break;
    }
  }

  void BlockLights::Restore()
  {
    while (!m_saved.empty())
    {
      float elapsed = m_savedDurations.back();
      LightingEventArgs entry = m_saved.back();
      m_saved.pop_back();
      m_savedDurations.pop_back();
      // An override saved with 3 seconds left and interrupted for 1 second resumes with 2.
      // Interrupted for 4 it has run out, so it is dropped and the next saved one is tried.
      if (entry.duration > elapsed)
      {
        m_overrideTimer = entry.duration - elapsed;
        m_current = entry.settings;
        // Activate restarts the effect, so a resumed fade or pattern begins again from its start.
        Activate();
        return;
      }
    }
    m_overrideActive = false;
    m_current = m_defaultSettings;
    Activate();
  }

  void BlockLights::LogicUpdate(float dt)
  {
    if (m_overrideActive)
    {
      m_overrideTimer -= dt;
      if (m_overrideTimer <= 0.0f)
      {
        m_overrideTimer = 0.0f;
        // If the sprite light is missing the override stays active with its timer at 0, and
        // Restore is tried again on each update until the light is there.
        if (Light())
          Restore();
      }
    }
    RunEffect(dt);
  }

  void BlockLights::RunEffect(float dt)
  {
    SpriteLight *light = Light();
    if (!light)
      return;
    LightSettings &s = m_current;
    float &intensity = light->m_brightness.a;
    switch (s.fx)
    {
    case FX_BLINK:
      s.timer -= dt;
      if (s.timer <= 0.0f)
      {
        s.timer = s.value5;
        s.phase = !s.phase;
        intensity = s.phase ? s.value3 : s.value1;
      }
      break;
    case FX_FLICKER:
      s.timer -= dt;
      if (s.timer <= 0.0f)
      {
        s.timer = RandomFloat(0.05f, 0.15f);
        s.phase = !s.phase;
        intensity = s.phase ? s.value3 + RandomFloat(-s.value4, s.value4) : s.value1 + RandomFloat(-s.value2, s.value2);
      }
      break;
    case FX_FADE:
    {
      // t runs from 1 down to 0 and weights the start value. Fading 0.6 to 1.0 over 5 seconds, at
      // 2.5 seconds left t is 0.5 and the intensity 0.8; ease 1 gives w 0.25 and 0.9, ease 2 gives
      // w 0.75 and 0.7.
      s.value4 = std::max(0.0f, s.value4 - dt);
      // A fade of no length sits at its "to" value instead of dividing by zero.
      float t = s.value3 > 0.0f ? s.value4 / s.value3 : 0.0f;
      float w = t;
      if (s.ease == 1)
        w = t * t;
      else if (s.ease == 2)
        w = t * (2.0f - t);
      intensity = (1.0f - w) * s.value5 + w * s.value6;
      if (s.value4 == 0.0f)
      {
        s.value4 = s.value3;
        // Swapping the ends makes the fade run back and forth until other settings replace it.
        std::swap(s.value5, s.value6);
      }
      break;
    }
    case FX_PATTERN:
    {
      // An empty pattern has no letter to show: the intensity stays as it is.
      if (s.pattern.empty())
        break;
      float count = static_cast<float>(s.pattern.size());
      s.value2 -= dt;
      if (s.value2 <= 0.0f)
      {
        s.value4 += 1.0f;
        // value1 is the time of one pass through the whole pattern: 2 seconds over 33 letters
        // gives about 0.06 seconds a letter.
        s.value2 = s.value1 / count;
        if (s.value4 >= count)
          s.value4 = 0.0f;
      }
      // The index is kept in a float; it is checked before use all the same.
      std::size_t index = s.value4 >= 0.0f ? static_cast<std::size_t>(s.value4) : 0;
      if (index >= s.pattern.size())
        index = 0;
      // Maps 'a' to 0 and 'z' to 1; 'm' gives 12 / 25 = 0.48. Letters outside a to z would fall
      // outside that range.
      intensity = static_cast<float>(s.pattern[index] - 'a') / 25.0f;
      break;
    }
    default:
      break;
    }
  }
}
