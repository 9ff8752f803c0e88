#pragma once

#include <string>

#include "engine/core/ISystem.h"
#include "engine/math/Vec2.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class GameSpace;

  // The editor's placing tool: a right click picks the frontmost sprite under
  // the cursor; the selected object gets a gizmo (centre and two axis handles,
  // or a ring) that moves, scales or rotates its Transform by left-button
  // drags, optionally in fixed steps. Idle while play-in-editor runs.
  class GizmoEditor : public ISystem
  {
  public:
    GizmoEditor();
    ~GizmoEditor() override;

    void Initialize() override;
    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "Editor"; }

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void Select(GameObject *object);
    void HighlightBars(GameObject *object);
    GameObject *GetSelected() const;

    void HoverTest(const Vec2 &centre);
    void StartDrag();
    void Drag(const Vec2 &centre, GameObject &object);
    void Pick();

    bool m_singleObjectWindow = false;
    Handle m_selected = Handle::null;
    GameSpace *m_selectedSpace = nullptr;
    bool m_dragging = false;
    int m_dragAxis = 0;
    bool m_hoverX = false;
    bool m_hoverY = false;
    bool m_hoverRing = false;
    bool m_hoverCentre = false;
    Vec2 m_pixelScale = Vec2(1.0f, 1.0f);
    Vec2 m_lastMouse;
    Vec2 m_ringGrab;
    Vec2 m_tipX;
    Vec2 m_tipY;
    Vec2 m_snapMove;
    float m_snapRotate = 0.0f;
    float m_scaleDampening = 25.0f;
    float m_snapDistance = 50.0f;
    bool m_snapping = false;
    int m_mode = 0;

  private:
    void DrawGizmo(const Vec2 &centre, float angle);
    void DrawOutlines(GameObject &object, const Vec2 &centre, float angle);
    std::uint64_t m_selectedSerial = 0;
  };

  extern GizmoEditor *g_Gizmo;
  extern int g_GizmoPivotTexture;
  extern int g_GizmoTipTexture;

  // A sprite's drawn size in world units (its Size times its texture's pixel
  // size times the owner's scale); false when the object has no live sprite.
  bool SpriteWorldSize(GameObject &object, Vec2 &size);
}
