/*
 * Lets the user pick an object in the editor and move, scale or turn it with handles drawn on top
 * of it. Pick hands the object under the mouse to SelectObject, and MSG_OBJECT_SELECTED brings a
 * selection in through ReceiveMessage. While editing, Update projects the selected object to the
 * screen, tests the mouse against the handles, draws them, and then starts or continues a drag.
 * That order matters, because drawing and StartDrag read the hover flags and tips that HoverTest
 * has just set. Mode 0 moves, 1 scales and 2 rotates; drag axis 1 is x, 2 is y and 3 is both.
 */
#include "systems/editor/GizmoEditor.h"

#include <cmath>
#include <cstdint>

#include "components/graphics/Sprite.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "renderer/Camera.h"
#include "renderer/RenderContext.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/editor/EditorBar.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/InputManager.h"
#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // Set by the constructor and cleared by the destructor, so code that uses it has to allow for
  // null.
  GizmoEditor *g_Gizmo = nullptr;
  // -1 stands for no texture; DrawGizmo binds the pivot texture only from 0 up.
  int g_GizmoPivotTexture = -1;
  int g_GizmoTipTexture = -1;

  namespace
  {
    // These are screen pixels, so the gizmo keeps its size whatever the camera shows. The ring's
    // radius is tied to the squared limits in HoverTest: change one and the other has to follow.
    constexpr float s_centreRadius = 8.0f;
    constexpr float s_handleStart = 16.0f;
    constexpr float s_handleLength = 60.0f;
    constexpr float s_ringRadius = 140.0f;

    float LengthSquared(const Vec2 &v) { return v.x * v.x + v.y * v.y; }
    float Length(const Vec2 &v) { return std::sqrt(LengthSquared(v)); }
    Vec2 Normalized(const Vec2 &v)
    {
      float length = Length(v);
      // A zero vector stays zero, so a mouse that did not move, or a grab exactly on the centre,
      // causes no division by zero.
      return length > 0.0f ? Vec2(v.x / length, v.y / length) : Vec2(0.0f, 0.0f);
    }

    float DistancePointToSegment(const Vec2 &p, const Vec2 &a, const Vec2 &b)
    {
      Vec2 ab(b.x - a.x, b.y - a.y);
      float lengthSquared = LengthSquared(ab);
      // t is the point's place along the segment, 0 at a and 1 at b, and a segment without length
      // uses a. For a = (0, 0), b = (60, 0) and p = (90, 40), t is 1.5, clamped to 1, and the
      // distance to (60, 0) is 50.
      float t = lengthSquared > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared : 0.0f;
      t = std::fmax(0.0f, std::fmin(1.0f, t));
      Vec2 closest(a.x + ab.x * t, a.y + ab.y * t);
      return Length(Vec2(p.x - closest.x, p.y - closest.y));
    }

    bool HandleHover(const Vec2 &mouse, const Vec2 &start, const Vec2 &tip)
    {
      // A handle is hit within 16 pixels of its tip (256 is 16 squared) or within 8 pixels of its
      // shaft.
      return LengthSquared(Vec2(tip.x - mouse.x, tip.y - mouse.y)) < 256.0f ||
             DistancePointToSegment(mouse, start, tip) < 8.0f;
    }

    void Color(float r, float g, float b, float a) { Surface::SetColorEx(r, g, b, a); }

    Vec2 ToScreen(const Vec3 &world) { return Surface::WorldToScreen(world.x, world.y, world.z); }

    // The pixels a world-sized box at `centre` covers on screen, per axis.
    Vec2 ScreenExtent(const Vec3 &centre, const Vec2 &size)
    {
      // Projecting opposite edges brings the camera's zoom into the result. The absolute values
      // make it independent of the direction of the screen axes and of a negative scale. Rotation
      // is not part of it; callers that need it pass the angle when drawing.
      Vec2 left = ToScreen(Vec3(centre.x - size.x * 0.5f, centre.y, centre.z));
      Vec2 right = ToScreen(Vec3(centre.x + size.x * 0.5f, centre.y, centre.z));
      Vec2 bottom = ToScreen(Vec3(centre.x, centre.y - size.y * 0.5f, centre.z));
      Vec2 top = ToScreen(Vec3(centre.x, centre.y + size.y * 0.5f, centre.z));
      return Vec2(std::fabs(right.x - left.x), std::fabs(bottom.y - top.y));
    }
  }

  // False means the object has no sprite to outline or pick, and leaves `size` untouched. A Size
  // of 0.5 on a texture 64 wide at scale 2 gives a width of 64.
  bool SpriteWorldSize(GameObject &object, Vec2 &size)
  {
    auto *sprite = object.GetComponent<Sprite>(EComponent::Sprite);
    auto *transform = object.GetComponent<Transform>(EComponent::Transform);
    if (!sprite || !transform || sprite->m_removed)
      return false;
    Vec3 scale = transform->GetScale();
    size = Vec2(sprite->Size.x * sprite->m_textureSize.x * scale.x, sprite->Size.y * sprite->m_textureSize.y * scale.y);
    return true;
  }

  GizmoEditor::GizmoEditor() { g_Gizmo = this; }

  GizmoEditor::~GizmoEditor()
  {
    // If a newer editor has already taken the pointer, destroying the older one must not clear it.
    if (g_Gizmo == this)
      g_Gizmo = nullptr;
  }

  void GizmoEditor::Initialize()
  {
    g_GizmoPivotTexture = Surface::GetTextureID("gizmo_pivot.png");
    g_GizmoTipTexture = Surface::GetTextureID("gizmo_tip.png");
  }

  GameObject *GizmoEditor::GetSelected() const
  {
    // The stored space pointer may outlive its space, so it is compared with the result of the
    // serial lookup and followed only when the two agree.
    if (!m_selectedSpace || m_selected == Handle::null || GameSpace::FindBySerial(m_selectedSerial) != m_selectedSpace)
      return nullptr;
    return m_selectedSpace->GetObject(m_selected);
  }

  // Null clears the selection. Either way a running drag ends, so it cannot carry over to another
  // object.
  void GizmoEditor::Select(GameObject *object)
  {
    // This has to come before the fields are reset, as GetSelected reads them. Going through it
    // also keeps the flag from being written to an object whose space is gone.
    if (GameObject *previous = GetSelected())
      previous->m_selected = false;
    m_selected = Handle::null;
    m_selectedSpace = nullptr;
    m_selectedSerial = 0;
    m_dragging = false;
    if (!object)
      return;
    object->m_selected = true;
    // The handle is kept in place of the pointer, so GetSelected looks the object up again on each
    // use.
    m_selected = object->m_self;
    m_selectedSpace = object->m_space;
    m_selectedSerial = object->m_space ? object->m_space->GetSerial() : 0;
  }

  // Marks the bar of the selected object among those of all spaces. The other bars are dimmed, or
  // closed when the single object window is on.
  void GizmoEditor::HighlightBars(GameObject *object)
  {
    if (!g_Engine || !g_AntTweak)
      return;
    for (GameSpace *space : g_Engine->GetSpaces())
    {
      ObjectPool &pool = space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        GameObject *other = pool.GetAs<GameObject>(i);
        AntTweak::TBar *bar = g_AntTweak->GetBar(other->m_tweakHandle);
        if (!bar)
          continue;
        if (other == object)
          bar->SetColor(180, 200, 0);
        else if (m_singleObjectWindow)
        {
          bar->RemoveAllVars();
          // The bar is only marked here, so the object's handle is cleared as well; otherwise it
          // would go on naming a bar that is about to go.
          g_AntTweak->MarkBarForRemoval(bar);
          other->m_tweakHandle = Handle::null;
        }
        else
          bar->SetColor(0, 0, 100);
      }
    }
  }

  void GizmoEditor::ReceiveMessage(Message *message)
  {
    // The bars are drawn after the interface: a bar rebuilt now is drawn
    // (and can be clicked) in this very frame.
    if (message && message->m_id == MSG_DRAW_INTERFACE && g_Engine && g_Engine->m_editing)
      RefreshEditorBarHint();
    if (!message || message->m_id != MSG_OBJECT_SELECTED)
      return;
    // The id alone does not prove the type, so a message that fails the cast is dropped.
    auto *selected = dynamic_cast<ObjectSelectedMessage *>(message);
    if (!selected)
      return;
    Select(selected->m_object);
    HighlightBars(selected->m_object);
  }

  void GizmoEditor::Update(float)
  {
    if (!g_Engine || !g_Engine->m_editing)
      return;
    if (!(m_selected == Handle::null))
    {
      // An object that has gone since the last update clears the selection, and picking resumes
      // with the next update.
      GameObject *object = GetSelected();
      if (!object)
      {
        Select(nullptr);
        return;
      }
      auto *transform = object->GetComponent<Transform>(EComponent::Transform);
      if (transform)
      {
        DirectVantor::RenderContext *renderer = GRAPHICS ? GRAPHICS->GetRenderer() : nullptr;
        DirectVantor::Camera *camera = renderer ? renderer->FindCamera(renderer->GetActiveCamera()) : nullptr;
        if (renderer && camera)
        {
          Vec2 screen = camera->GetScreenSize();
          // Viewport pixels per unit of the camera's size: 1280 pixels over 40 units gives 32. A
          // zero size would divide by zero, so the last scale is kept.
          if (screen.x != 0.0f && screen.y != 0.0f)
            m_pixelScale = Vec2(renderer->GetViewport().width / screen.x, renderer->GetViewport().height / screen.y);
        }
        Vec2 centre = ToScreen(transform->GetTranslation());
        // Screen y grows downward, so the angle changes sign for drawing: a rotation of 0.5 is
        // drawn with -0.5.
        float angle = -transform->GetRotation();
        HoverTest(centre);
        DrawGizmo(centre, angle);
        DrawOutlines(*object, centre, angle);
        // A drag begun here first moves the object in the next update, and a movement made by Drag
        // shows in the next drawing, since the gizmo is already drawn.
        if (!m_dragging)
          StartDrag();
        else
          Drag(centre, *object);
      }
    }
    if (!m_dragging)
      Pick();
  }

  void GizmoEditor::HoverTest(const Vec2 &centre)
  {
    Vec2 mouse = Mouse::GetPosition();
    // Distances stay squared here, so the limits they are compared with are squared too.
    float distance = LengthSquared(Vec2(centre.x - mouse.x, centre.y - mouse.y));
    m_hoverCentre = distance < s_centreRadius * s_centreRadius;
    if (m_mode == 2)
    {
      // 18496 is 136 squared and 20736 is 144 squared: the mouse has to be within 4 pixels of the
      // ring drawn at 140.
      m_hoverRing = distance > 18496.0f && distance < 20736.0f;
      // The grab point follows the mouse along the ring until a drag begins and then stays fixed,
      // because Drag takes its direction of rotation from it.
      if (m_hoverRing && !m_dragging)
        m_ringGrab = mouse;
      // The move and scale handles are not drawn in this mode; flags left from another mode would
      // let StartDrag take one of them.
      m_hoverX = m_hoverY = false;
      return;
    }
    // Outside rotate mode the ring is not there to hover.
    m_hoverRing = false;
    // For a centre at (400, 300) the x handle runs from 416 to 460, and the y handle goes up the
    // screen from 284 to 240. The first 16 pixels are left to the centre circle.
    m_tipX = Vec2(centre.x + s_handleLength, centre.y);
    m_hoverX = HandleHover(mouse, Vec2(centre.x + s_handleStart, centre.y), m_tipX);
    m_tipY = Vec2(centre.x, centre.y - s_handleLength);
    m_hoverY = HandleHover(mouse, Vec2(centre.x, centre.y - s_handleStart), m_tipY);
  }

  void GizmoEditor::StartDrag()
  {
    if (!Mouse::IsDown(0) && !Mouse::IsPressed(0))
      return;
    // The centre is tested first, so it wins where the areas overlap. The ring sets no axis, as
    // the rotation in Drag does not read one.
    if (m_hoverCentre)
    {
      m_dragAxis = 3;
      m_dragging = true;
    }
    else if (m_hoverX)
    {
      m_dragAxis = 1;
      m_dragging = true;
    }
    else if (m_hoverY)
    {
      m_dragAxis = 2;
      m_dragging = true;
    }
    else if (m_hoverRing)
      m_dragging = true;
    // Gives the first Drag its starting point; with an older position the object would jump by the
    // distance between the two.
    m_lastMouse = Mouse::GetPosition();
  }

  void GizmoEditor::Drag(const Vec2 &centre, GameObject &object)
  {
    if (!Mouse::IsDown(0) && !Mouse::IsPressed(0))
    {
      m_dragging = false;
      return;
    }
    Vec2 mouse = Mouse::GetPosition();
    // Both positions are converted before they are subtracted, so the movement is in world units
    // and fits the current zoom.
    Vec3 now = Surface::ScreenToWorld(mouse.x, mouse.y);
    Vec3 before = Surface::ScreenToWorld(m_lastMouse.x, m_lastMouse.y);
    Vec2 d(now.x - before.x, now.y - before.y);
    if (!m_snapping)
    {
      // Remainders are dropped while snapping is off, so turning it on does not start with part of
      // an old step.
      m_snapMove = Vec2(0.0f, 0.0f);
      m_snapRotate = 0.0f;
    }
    else if (m_snapDistance > 0.0f)
    {
      float s = m_snapDistance;
      // Movement is collected until it fills whole steps. With a distance of 10, three moves of 4
      // add up to 12: a step of 10 is released and 2 stays. trunc treats both directions alike, so
      // -12 gives -10 and leaves -2.
      m_snapMove = Vec2(m_snapMove.x + d.x, m_snapMove.y + d.y);
      Vec2 step(std::trunc(m_snapMove.x / s) * s, std::trunc(m_snapMove.y / s) * s);
      m_snapMove = Vec2(m_snapMove.x - step.x, m_snapMove.y - step.y);
      Vec2 raw = d;
      d = step;
      if (m_mode == 2)
      {
        // Rotation collects the length travelled, whatever its direction: 25 at a distance of 10
        // gives k = 2, a movement of 20 along the current direction, and leaves 5.
        m_snapRotate += Length(raw);
        float k = std::trunc(m_snapRotate / s);
        Vec2 direction = Normalized(raw);
        d = Vec2(direction.x * k * s, direction.y * k * s);
        m_snapRotate -= k * s;
      }
    }
    auto *transform = object.GetComponent<Transform>(EComponent::Transform);
    if (transform)
    {
      if (m_mode == 0)
      {
        Vec3 t = transform->GetTranslation();
        if (m_dragAxis == 1)
          t.x += d.x;
        else if (m_dragAxis == 2)
          t.y += d.y;
        else if (m_dragAxis == 3)
        {
          t.x += d.x;
          t.y += d.y;
        }
        transform->SetTranslation(t);
      }
      else if (m_mode == 1)
      {
        // A dampening of 0 counts as 1, which keeps the divisions below valid. With 10, a movement
        // of 5 changes the scale by 0.5.
        float b = m_scaleDampening != 0.0f ? m_scaleDampening : 1.0f;
        Vec3 scale = transform->GetScale();
        if (m_dragAxis == 1)
          scale.x += d.x / b;
        else if (m_dragAxis == 2)
          scale.y += d.y / b;
        else if (m_dragAxis == 3 && scale.y != 0.0f)
        {
          // Both axes together keep the aspect ratio; a flat scale has none to keep.
          float k = (d.x + d.y) / b;
          // x has to change first, while scale.y still holds the old value. From (2, 4) with k =
          // 1, x grows by 0.5 and y by 1, giving (2.5, 5) with the same ratio.
          scale.x += k * scale.x / scale.y;
          scale.y += k;
        }
        transform->SetScale(scale);
      }
      else
      {
        Vec2 g = Normalized(Vec2(centre.x - m_ringGrab.x, centre.y - m_ringGrab.y));
        // The factor is pi / 180, so one world unit of movement turns the object by one degree,
        // and a snap distance of 10 turns it in steps of ten degrees.
        float amount = Length(d) * 0.017453292f;
        float rotation = transform->GetRotation();
        // The dot product supplies only the sign: movement along the line from the grab point to
        // the centre adds to the rotation, the opposite subtracts.
        rotation += (d.x * g.x + d.y * g.y) >= 0.0f ? amount : -amount;
        transform->SetRotation(rotation);
      }
    }
    // Updated even when snapping released no step, since the rest is already in m_snapMove or
    // m_snapRotate and would otherwise count twice.
    m_lastMouse = mouse;
  }

  void GizmoEditor::DrawGizmo(const Vec2 &p, float angle)
  {
    // A dragged handle stays highlighted even when the mouse leaves it; the same test is used for
    // the x and y handles.
    bool centreHot = m_hoverCentre || (m_dragging && m_dragAxis == 3);
    if (centreHot)
      Color(1, 1, 0, 1);
    else
      Color(1, 1, 1, 1);
    if (g_GizmoPivotTexture >= 0)
      Surface::SetTexture(static_cast<unsigned>(g_GizmoPivotTexture));
    Surface::DrawCircle(p.x, p.y, s_centreRadius);
    if (m_mode == 2)
    {
      bool ringHot = m_hoverRing || m_dragging;
      if (ringHot)
        Color(1, 1, 0, 1);
      else
        Color(1, 1, 1, 1);
      Surface::DrawCircle(p.x, p.y, s_ringRadius);
      if (ringHot)
      {
        Vec2 g = Normalized(Vec2(p.x - m_ringGrab.x, p.y - m_ringGrab.y));
        Vec2 r(p.x - g.x * s_ringRadius, p.y - g.y * s_ringRadius);
        Vec2 t(-g.y, g.x);
        Color(1, 0, 0, 1);
        Surface::DrawLine(r.x + t.x * 110, r.y + t.y * 110, r.x - t.x * 110, r.y - t.y * 110);
      }
      if (m_dragging)
      {
        // Red shows the object's own x axis at its current angle; the green line is the same
        // vector turned by a right angle.
        Vec2 w(std::cos(angle), std::sin(angle));
        Color(1, 0, 0, 1);
        Surface::DrawLine(p.x - w.x * s_ringRadius, p.y - w.y * s_ringRadius, p.x + w.x * s_ringRadius,
                          p.y + w.y * s_ringRadius);
        Vec2 v(-w.y, w.x);
        Color(0, 1, 0, 1);
        Surface::DrawLine(p.x - v.x * s_ringRadius, p.y - v.y * s_ringRadius, p.x + v.x * s_ringRadius,
                          p.y + v.y * s_ringRadius);
      }
      return;
    }
    if (centreHot)
      Color(1, 1, 0, 1);
    else
      Color(1, 1, 1, 1);
    Surface::DrawRectOutlineRotated(p.x - 24, p.y - 24, 48, 48, 0);
    if (m_hoverX || (m_dragging && m_dragAxis == 1))
      Color(1, 1, 0, 1);
    else
      Color(1, 0, 0, 1);
    Surface::DrawLine(p.x, p.y, m_tipX.x, m_tipX.y);
    // Arrowheads mark the move mode and squares the scale mode.
    if (m_mode == 0)
      Surface::DrawTriangle(m_tipX.x - 8, m_tipX.y - 8, m_tipX.x + 8, m_tipX.y, m_tipX.x - 8, m_tipX.y + 8);
    else
      Surface::DrawQuadRotated(m_tipX.x - 8, m_tipX.y + 8, 16, 16, 0);
    if (m_hoverY || (m_dragging && m_dragAxis == 2))
      Color(1, 1, 0, 1);
    else
      Color(0, 1, 0, 1);
    Surface::DrawLine(p.x, p.y, m_tipY.x, m_tipY.y);
    if (m_mode == 0)
      Surface::DrawTriangle(m_tipY.x, m_tipY.y - 8, m_tipY.x + 8, m_tipY.y + 8, m_tipY.x - 8, m_tipY.y + 8);
    else
      Surface::DrawQuadRotated(m_tipY.x - 8, m_tipY.y + 8, 16, 16, 0);
  }

  void GizmoEditor::DrawOutlines(GameObject &object, const Vec2 &p, float angle)
  {
    auto *transform = object.GetComponent<Transform>(EComponent::Transform);
    if (!transform)
      return;
    Vec2 size;
    if (SpriteWorldSize(object, size))
    {
      // The box is measured unrotated and turned by the angle when it is drawn, about the same
      // centre as the gizmo.
      Vec2 extent = ScreenExtent(transform->GetTranslation(), size);
      Color(1.0f, 0.5f, 0.06f, 0.9f);
      Surface::DrawRectOutlineRotated(p.x - extent.x / 2, p.y - extent.y / 2, extent.x, extent.y, angle);
    }
    Color(0.05f, 200.0f / 255.0f, 1.0f, 0.9f);
    // A circle uses its m_width as the radius. A box is looked for only when the object has no
    // circle collider.
    if (auto *circle = object.GetComponent<RigidBody>(EComponent::CircleCollider))
      Surface::DrawCircle(p.x, p.y, circle->m_width * m_pixelScale.x);
    else if (auto *box = object.GetComponent<RigidBody>(EComponent::BoxCollider))
    {
      float w = box->m_width * m_pixelScale.x, h = box->m_height * m_pixelScale.y;
      Surface::DrawRectOutlineRotated(p.x - w / 2, p.y - h / 2, w, h, angle);
    }
  }

  // Finds the sprite under the mouse on a press of button 1. A press that hits nothing leaves the
  // selection as it is.
  void GizmoEditor::Pick()
  {
    if (!Mouse::IsPressed(1) || !g_Engine || g_Engine->GetSpaces().empty() || m_dragging)
      return;
    Vec2 mouse = Mouse::GetPosition();
    GameObject *winner = nullptr;
    float winnerZ = 0.0f;
    for (GameSpace *space : g_Engine->GetSpaces())
    {
      ObjectPool &pool = space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        GameObject *object = pool.GetAs<GameObject>(i);
        auto *transform = object->GetComponent<Transform>(EComponent::Transform);
        Vec2 size;
        if (!transform || !SpriteWorldSize(*object, size))
          continue;
        Vec3 t = transform->GetTranslation();
        // Objects at a z of 1000 or more cannot be picked.
        if (t.z >= 1000.0f)
          continue;
        Vec2 q = ToScreen(t);
        Vec2 extent = ScreenExtent(t, size);
        // The test uses the upright box, so a rotated sprite is picked by its unrotated extent.
        // Among overlapping sprites the smallest z wins, and of equal ones the first found: with z
        // of 5, 2 and 2 it is the second object.
        float left = q.x - extent.x / 2, top = q.y - extent.y / 2;
        if (mouse.x > left && mouse.x < left + extent.x && mouse.y > top && mouse.y < top + extent.y &&
            (!winner || t.z < winnerZ))
        {
          winner = object;
          winnerZ = t.z;
        }
      }
    }
    if (winner)
      SelectObject(winner);
  }
}
