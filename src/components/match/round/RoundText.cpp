/*
 * Moves a title or number across the screen by a fixed step per update, slowing it between x =
 * -100 and 100. Configure can be called after Initialize, because LogicUpdate reads the settings
 * afresh each time and reapplies the number's frame. The object destroys itself once it is beyond
 * killRange on either side.
 */
#include "components/match/round/RoundText.h"

#include "components/graphics/AniSprite.h"
#include "components/match/MatchObjects.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void RoundText::Configure(GameObject *object, bool leftToRight, bool isText, int number, float middleSpeed)
  {
    RoundText *flying = object ? object->GetComponent<RoundText>(EComponent::RoundText) : nullptr;
    if (!flying)
      return;
    flying->LeftToRight = leftToRight;
    flying->text = isText;
    if (number >= 0)
      flying->number = number;
    if (middleSpeed >= 0.0f)
      flying->middleSpeed = middleSpeed;
  }

  void RoundText::Initialize()
  {
    lowSwooshPlayed = false;
    outOfMiddle = true;
    if (!m_space)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&RoundText::LogicUpdate>());
    if (GameObject *owner = GetOwner())
    {
      transform = owner->GetComponentHandle(EComponent::Transform);
      sprite = owner->GetComponentHandle(EComponent::Sprite);
    }
    ShowNumber();
  }

  void RoundText::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  // The number is used directly as a frame index; equal start and end frames hold the animation on
  // that one picture.
  void RoundText::ShowNumber()
  {
    if (text || number < 0)
      return;
    GameObject *owner = GetOwner();
    if (AniSprite *frames = owner ? owner->GetComponent<AniSprite>(EComponent::AniSprite) : nullptr)
    {
      frames->SetStartFrame(static_cast<unsigned>(number));
      frames->SetEndFrame(static_cast<unsigned>(number));
    }
  }

  void RoundText::LogicUpdate(float)
  {
    if (!m_space)
      return;
    Transform *place = m_space->GetHandles().GetAs<Transform>(transform);
    GameObject *owner = GetOwner();
    if (!place || !owner)
      return;
    Handle emitter = owner->GetComponentHandle(EComponent::SoundEmitter);
    Vec3 position = place->GetTranslation();
    // The tests below use the position before this update's step, so the object is destroyed on
    // the update after it crosses killRange.
    const float x = position.x;
    if (!lowSwooshPlayed)
    {
      // Waiting for the first update lets Configure turn the object into a number first, which
      // flies silently.
      if (text)
        MatchObjects::PlaySound(m_space, emitter, "swoosh_low");
      lowSwooshPlayed = true;
    }
    ShowNumber();
    const float direction = LeftToRight ? 1.0f : -1.0f;
    // With the default speeds, a start at x = -1000 reaches -40 after 12 steps of 80, then takes
    // 56 steps of 2.5 to reach 100 and speeds up again. The fast step must stay below the zone's
    // width of 200, or the text could jump over it.
    if (x > -100.0f && x < 100.0f)
    {
      position.x += middleSpeed * direction;
      outOfMiddle = false;
    }
    else
    {
      if (!outOfMiddle)
      {
        if (text)
          MatchObjects::PlaySound(m_space, emitter, "swoosh_medium");
        outOfMiddle = true;
      }
      position.x += initialSpeed * direction;
    }
    place->SetTranslation(position);
    if (x < -killRange || x > killRange)
      owner->Destroy();
  }
}
