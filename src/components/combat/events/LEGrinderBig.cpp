/*
 * Sends a large kill box across the arena from a random side, again and again. Start launches one
 * without a warning; after that each cycle of Update first calls Warn, which picks a side and
 * lights it, then SendBox, which launches from that side. m_warningSide carries the choice from
 * one to the other, and m_warned limits each cycle to one warning.
 */
#include "components/combat/events/LevelEvent.h"

#include "components/combat/events/ArenaLights.h"
#include "components/combat/CombatAccess.h"
#include "components/combat/hazards/GiantKillBox.h"
#include "components/physics/RigidBody.h"
#include "engine/math/Random.h"
#include "engine/debug/RepeatedLines.h"

namespace Framework
{
  namespace
  {
    // The kill box made and placed, moving left or right.
    void MakeBox(GameSpace *space, bool movingLeft, const Vec3 &translation, bool sweep)
    {
      GameObject *box = space->CreateObject("KillBoxBig");
      if (!box)
      {
        if (TakeRepeatedLine(TRACE_WARNING, "Cannot create an object from the archetype", "KillBoxBig"))
          Trace(TRACE_WARNING, "Cannot create an object from the archetype \"KillBoxBig\"");
        return;
      }
      if (auto *killBox = box->GetComponent<GiantKillBox>(EComponent::GiantKillBox))
        killBox->m_movingLeft = movingLeft;
      // Only the repeated boxes get the collision group and the smaller height; the box from Start
      // keeps what its archetype gives it.
      if (sweep)
      {
        if (RigidBody *body = Combat::BodyOf(box, EComponent::BoxCollider))
          body->SetCollisionGroup("NonCollide");
        if (Transform *transform = Combat::TransformOf(box))
          transform->SetScale(Vec3(2.0f, 0.5f, 1.0f));
      }
      if (Transform *transform = Combat::TransformOf(box))
        transform->SetTranslation(translation);
    }
  }

  void LEGrinderBig::Start(GameComponent *level)
  {
    Remember(level);
    GameSpace *space = Space();
    if (!space)
      return;
    if (RandomInt(0, 1) == 1)
      MakeBox(space, true, Vec3(1000.0f, 0.0f, 1.0f), false);
    else
      MakeBox(space, false, Vec3(-1000.0f, 0.0f, 1.0f), false);
  }

  void LEGrinderBig::Update(float dt)
  {
    m_timer -= dt;
    // The lead of 2.5 equals the duration WarnSide gives the lights, so they last about until the
    // box appears.
    if (m_timer <= 2.5f && !m_warned)
      Warn();
    // Tested after the warning, so even a long step that passes both limits picks a side before
    // the box is sent.
    if (m_timer <= 0.0f)
    {
      SendBox();
      m_timer = 7.0f;
    }
  }

  void LEGrinderBig::Warn()
  {
    m_warned = true;
    m_warningSide = RandomInt(0, 1) == 1;
    // The masks are bits 0 to 4 (31) and bits 14 to 18 (0x7c000); the first goes with a box
    // starting at x -1000, the second with one at 1000.
    if (GameSpace *space = Space())
      ArenaLights::WarnSide(space, m_warningSide ? 31u : 0x7c000u);
  }

  void LEGrinderBig::SendBox()
  {
    GameSpace *space = Space();
    if (!space)
      return;
    float y = static_cast<float>(RandomInt(-250, 250));
    // The box comes from the side the warning lit.
    if (m_warningSide)
      MakeBox(space, false, Vec3(-1000.0f, y, 1.0f), true);
    else
      MakeBox(space, true, Vec3(1000.0f, y, 1.0f), true);
    // Allows the next warning: with the timer back at 7, it comes after 4.5.
    m_warned = false;
  }
}
