#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // A platform riding straight up (or down) through the arena and gone once
  // it has left it.
  class ElevatorPlat : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    // Contacts change nothing: the body carries its riders by itself.
    void OnCollision(Handle other, void *manifold);

    Handle m_transform = Handle::null;
    Handle m_body = Handle::null;
    // Up when set.
    bool direction = true;
  };
}
