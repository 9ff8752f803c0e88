/*
 * Drives the editor with queued mouse events and calls to SelectObject, then checks the gizmo, the
 * object bars and the objects themselves. Queued input is followed by Frames(), and the checks on
 * its effect come after those frames. A drag is tested as one parameterized case per row, with the
 * expected distance worked out from the same screen points that the mouse visited. The other tests
 * cover which object is selected: after a destroy, with a single object window, and when sprites
 * overlap under a right click.
 */
#include "EditorFixture.h"

#include <cmath>

#include "systems/graphics/Surface.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // One drag to replay. The test body reads mode 0 as moving, 1 as scaling and everything else as
  // rotating.
  struct DragCase
  {
    int mode;
    bool snapping;
    int dx, dy;  // whole drag in screen pixels, from the handle's grip point
    int gripX, gripY;  // where the drag starts, relative to the gizmo centre
  };
}

class GizmoDrag : public EditorTest, public testing::WithParamInterface<DragCase>
{
};

TEST_P(GizmoDrag, MovesScalesOrRotatesTheTransform)
{
  const DragCase &c = GetParam();
  GameSpace *space = MakeSpace("Arena", 1);
  GameObject *object = space->GetObjectPool().GetAs<GameObject>(0);
  // Kept so that the object can be looked up afresh once the drag's frames have run.
  Handle self = object->m_self;
  object->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(0, 0, 0));
  m_gizmo->SetMode(c.mode);
  m_gizmo->m_snapping = c.snapping;
  SelectObject(object);
  Frames(2);
  Vec2 centre = Surface::WorldToScreen(0, 0, 0);
  // The object stands at the world origin, so the projected origin is the gizmo's centre. It is
  // cut to whole pixels before the grip offset is added.
  int x = static_cast<int>(centre.x) + c.gripX, y = static_cast<int>(centre.y) + c.gripY;
  // The pointer arrives a frame before the button goes down, so the press starts on a handle it
  // already rests on.
  Platform::PushMouseMotionEvent(x, y);
  Frames(1);
  Platform::PushMouseButtonEvent(0, true, x, y);
  Frames(1);
  EXPECT_TRUE(m_gizmo->m_dragging);
  // A slow drag: ten small steps.
  for (int i = 1; i <= 10; ++i)
  {
    // Multiplying before dividing makes the last step land exactly on the target: for dx = 120 the
    // first step is 12 and the tenth is 120.
    Platform::PushMouseMotionEvent(x + c.dx * i / 10, y + c.dy * i / 10);
    Frames(1);
  }
  // The release is at the last step's position, so it adds no movement of its own.
  Platform::PushMouseButtonEvent(0, false, x + c.dx, y + c.dy);
  Frames(1);
  EXPECT_FALSE(m_gizmo->m_dragging);
  Transform *t = space->GetObject(self)->GetComponent<Transform>(EComponent::Transform);
  // Both ends of the drag are turned into world points and subtracted, so the expectation holds
  // without a fixed ratio of pixels to world units.
  Vec3 world0 = Surface::ScreenToWorld(static_cast<float>(x), static_cast<float>(y));
  Vec3 world1 = Surface::ScreenToWorld(static_cast<float>(x + c.dx), static_cast<float>(y + c.dy));
  Vec2 moved(world1.x - world0.x, world1.y - world0.y);
  if (c.mode == 0)
  {
    Vec3 p = t->GetTranslation();
    if (c.snapping)
    {
      // Steps of 50, the remainder kept for later frames.
      EXPECT_FLOAT_EQ(std::fmod(std::fabs(p.x), 50.0f), 0.0f);
      // Truncation goes towards zero: a world distance of 130 gives 2 whole steps, so x must be
      // 100 and not 150.
      EXPECT_NEAR(p.x, std::trunc(moved.x / 50.0f) * 50.0f, 0.01f);
    }
    else
    {
      EXPECT_NEAR(p.x, moved.x, 0.5f);
    }
    // The x handle moves along x only.
    if (c.gripY == 0)
    {
      EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
  }
  else if (c.mode == 1)
  {
    Vec3 s = t->GetScale();
    // A centre drag keeps the aspect ratio of (1, 1).
    EXPECT_GT(s.x, 1.0f);
    EXPECT_NEAR(s.x, s.y, 0.001f);
  }
  else
  {
    // Only the fact of a turn is checked; its direction and size are left open.
    EXPECT_NE(t->GetRotation(), 0.0f);
  }
}

// In order: a free move and a snapped move gripped 40 pixels beside the centre, a scale gripped at
// the centre, and a rotation gripped 140 pixels out.
INSTANTIATE_TEST_SUITE_P(Modes, GizmoDrag,
                         testing::Values(DragCase{0, false, 120, 0, 40, 0}, DragCase{0, true, 130, 0, 40, 0},
                                         DragCase{1, false, 60, -60, 0, 0}, DragCase{2, false, 0, 80, 140, 0}));

TEST_F(EditorTest, GizmoDropsItsSelectionWhenTheObjectGoes)
{
  GameSpace *space = MakeSpace("Arena", 2);
  GameObject *object = space->GetObjectPool().GetAs<GameObject>(1);
  SelectObject(object);
  Frames(1);
  EXPECT_TRUE(object->m_selected);
  object->Destroy();
  Frames(2);
  // Both views are checked: the lookup yields no object, and the stored handle itself has been
  // reset instead of merely pointing at something dead.
  EXPECT_EQ(m_gizmo->GetSelected(), nullptr);
  EXPECT_TRUE(m_gizmo->m_selected == Handle::null);
}

TEST_F(EditorTest, SingleObjectWindowClosesOtherObjectBars)
{
  GameSpace *space = MakeSpace("Arena", 3);
  GameObject *a = space->GetObjectPool().GetAs<GameObject>(0);
  GameObject *b = space->GetObjectPool().GetAs<GameObject>(1);
  SelectObject(a);
  // Switched on after the first selection, so the second one has an earlier object's bar to close.
  m_gizmo->m_singleObjectWindow = true;
  SelectObject(b);
  // The handle is cleared within SelectObject itself; the bar count is checked only after a frame.
  EXPECT_TRUE(a->m_tweakHandle == Handle::null);
  ASSERT_NE(m_tweak->GetBar(b->m_tweakHandle), nullptr);
  EXPECT_EQ(Platform::Tweak::GetBarInfo(m_tweak->GetBar(b->m_tweakHandle)->m_bar).m_x, 15);
  Frames(1);
  EXPECT_EQ(m_tweak->BarCount(), 2);  // the editor bar and b's bar: a's is gone
}

#include "components/graphics/Sprite.h"

namespace
{
  // Builds an object with a Transform and a Sprite, both attached before Initialize, and positions
  // it afterwards. The object is resolved through its handle after each component is created. The
  // result is a raw pointer, so callers take its handle at once.
  GameObject *SpriteAt(Framework::Testing::EditorTest &test, GameSpace *space, float x, float z)
  {
    GameObject *object = space->CreateEmptyObject();
    Handle self = object->m_self;
    GameComponent *transform = space->CreateComponent(EComponent::Transform);
    space->GetObject(self)->AddComponent(transform);
    GameComponent *sprite = space->CreateComponent(EComponent::Sprite);
    space->GetObject(self)->AddComponent(sprite);
    object = space->GetObject(self);
    object->Initialize();
    object->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(x, 0, z));
    (void)test;
    return object;
  }
}

TEST_F(EditorTest, RightClickPicksTheFrontmostSprite)
{
  GameSpace *space = m_engine->CreateSpace("Arena");
  space->SetPaused(true);
  Handle back = SpriteAt(*this, space, 0, 5)->m_self;
  Handle front = SpriteAt(*this, space, 10, 1)->m_self;
  // Sits exactly on the depth limit tested below, and 400 units to the side so that the other two
  // do not compete for its click.
  Handle far = SpriteAt(*this, space, 400, 1000)->m_self;
  Frames(2);
  Sprite *sprite = space->GetObject(front)->GetComponent<Sprite>(EComponent::Sprite);
  ASSERT_GT(sprite->m_textureSize.x, 0.0f);
  // Where the two overlap the smaller z wins.
  Vec2 p = Surface::WorldToScreen(5, 0, 1);
  // The point has x = 5, midway between the sprites at 0 and 10, so depth has to decide between
  // them.
  Platform::PushMouseMotionEvent(static_cast<int>(p.x), static_cast<int>(p.y));
  Platform::PushMouseButtonEvent(1, true, static_cast<int>(p.x), static_cast<int>(p.y));
  Frames(1);
  Platform::PushMouseButtonEvent(1, false, static_cast<int>(p.x), static_cast<int>(p.y));
  Frames(1);
  EXPECT_EQ(m_gizmo->GetSelected(), space->GetObject(front));
  EXPECT_NE(m_tweak->GetBar(space->GetObject(front)->m_tweakHandle), nullptr);
  EXPECT_FALSE(space->GetObject(back)->m_selected);
  // A sprite at z 1000 or more is never picked.
  p = Surface::WorldToScreen(400, 0, 1000);
  Platform::PushMouseMotionEvent(static_cast<int>(p.x), static_cast<int>(p.y));
  Platform::PushMouseButtonEvent(1, true, static_cast<int>(p.x), static_cast<int>(p.y));
  Frames(1);
  Platform::PushMouseButtonEvent(1, false, static_cast<int>(p.x), static_cast<int>(p.y));
  Frames(1);
  // This rules out the far sprite only; whether the earlier selection survives the click is not
  // checked.
  EXPECT_NE(m_gizmo->GetSelected(), space->GetObject(far));
}
