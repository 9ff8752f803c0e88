#pragma once

#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A wall of big grinders sweeping once across the arena, scattering items
  // on its way and humming its saw sound while it runs.
  class GiantKillBox : public GameComponent
  {
  public:
    static constexpr int s_maxGrinders = 12;

    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnRoundOver();

    // The y offset of grinder i of the wall from the box's centre.
    float GrinderOffset(int i) const;

    Handle m_grinders[s_maxGrinders];
    Handle m_grinderTransforms[s_maxGrinders];
    Handle m_transform = Handle::null;
    Handle m_body = Handle::null;
    bool m_movingLeft = true;
    bool m_grindersCreated = false;
    bool m_sawStarted = false;
    int m_grinderCount = 9;
    float m_grinderSpacing = 60.0f;
    float m_itemTimer = 1.0f;

  private:
    void Sweep(float dt);
    void LeaveWhenOutside(const Vec3 &position);
    void DestroyGrinders();
    int Count() const;
  };
}
