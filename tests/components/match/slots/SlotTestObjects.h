#pragma once

#include "components/match/slots/SlotController.h"
#include "components/match/slots/SlotMachine.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <initializer_list>

namespace Framework::Testing
{
  // A slot machine object as the archetypes build one: Transform, sounds,
  // the reels and, when asked, a controller; edited before it initialises.
  template <typename Edit>
  GameObject *MakeSlotObject(GameSpace *space, bool withController, Edit edit)
  {
    GameObject *object = space->CreateEmptyObject();
    Handle self = object->m_self;
    // The test engine has no audio system and so no SoundPlayer: the
    // machine plays its loop only when the object has one.
    std::initializer_list<EComponent> plain = {EComponent::Transform, EComponent::SoundEmitter,
                                               EComponent::SlotMachine};
    for (EComponent type : plain)
      if (GameComponent *component = space->CreateComponent(type))
        space->GetObject(self)->AddComponent(component);
    if (withController)
      space->GetObject(self)->AddComponent(space->CreateComponent(EComponent::SlotController));
    edit(space->GetObject(self));
    space->GetObject(self)->Initialize();
    return space->GetObject(self);
  }

  inline SlotMachine *MachineOf(GameSpace *space, Handle object)
  {
    GameObject *o = space->GetObject(object);
    return o ? o->GetComponent<SlotMachine>(EComponent::SlotMachine) : nullptr;
  }

  inline SlotController *ControllerOf(GameSpace *space, Handle object)
  {
    GameObject *o = space->GetObject(object);
    return o ? o->GetComponent<SlotController>(EComponent::SlotController) : nullptr;
  }
}
