/*
 * Plays a range of cells from a sprite sheet. Initialize sets the texture and the first cell, then
 * hooks Advance to an update event and Draw to the event of its layer. Advance moves the frame
 * number and the cell forward together, and Draw turns the cell into texture coordinates. The cell
 * is stepped and not worked out from the frame number each time, so code that jumps to another
 * frame must also call CellsFrom to keep the two in step.
 */
#include "components/graphics/AniSprite.h"

#include <algorithm>

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "engine/math/Bounded.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // No sheet has more cells a side than a texture has pixels.
    constexpr int MAX_CELLS_A_SIDE = 16384;
    // The largest 32-bit signed value, the upper limit for frame numbers that arrive as floats.
    constexpr int MAX_FRAME = 0x7FFFFFFF;
  }

  unsigned AniSprite::Columns() const
  {
    return static_cast<unsigned>(std::max(BoundedCount(m_frames.x, 1, MAX_CELLS_A_SIDE, "AniSprite.m_frames.x"), 1));
  }

  unsigned AniSprite::Rows() const
  {
    return static_cast<unsigned>(std::max(BoundedCount(m_frames.y, 1, MAX_CELLS_A_SIDE, "AniSprite.m_frames.y"), 1));
  }

  // Frames run left to right, then down: with 4 columns, frame 6 is column 2 of row 1. The current
  // cell is moved there too.
  void AniSprite::CellsFrom(unsigned frame)
  {
    const unsigned columns = Columns();
    m_startCell = Vec2(static_cast<float>(frame % columns), static_cast<float>(frame / columns));
    m_currentCell = m_startCell;
  }

  void AniSprite::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    if (m_spriteName.empty())
      m_spriteName = "spritesheet.png";
    // Must come before CellsFrom, because SetTexture puts the current cell back to the top left
    // corner.
    SetTexture(m_spriteName);
    m_currentFrame = m_startFrame;
    CellsFrom(m_startFrame);
    if (m_space)
    {
      // Both update events and all draw layers are cleared first, so a second Initialize neither
      // connects twice nor leaves a hook behind from a former m_layer or m_frameUpdate.
      DisconnectDrawLayers(m_space, m_self);
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
      m_space->GetHooks().Disconnect(Events::FrameUpdate, m_self);
      ConnectDrawLayer(m_space, m_self, m_layer, BindFunction<&AniSprite::Draw>());
      m_space->GetHooks().Connect(m_frameUpdate ? Events::FrameUpdate : Events::LogicUpdate, m_self,
                                  BindFunction<&AniSprite::Advance>());
    }
    m_hooked = true;
  }

  void AniSprite::Remove()
  {
    if (m_space)
    {
      m_space->GetHooks().Disconnect(LayerEvent(m_layer), m_self);
      m_space->GetHooks().Disconnect(m_frameUpdate ? Events::FrameUpdate : Events::LogicUpdate, m_self);
    }
    m_hooked = false;
  }

  void AniSprite::SetTexture(const std::string &name)
  {
    Sprite::SetTexture(name);
    m_elapsed = 0.0f;
    m_currentCell = Vec2(0.0f, 0.0f);
  }

  // Rewinds to the start frame but leaves m_paused and m_loop alone, so a sprite that has run out
  // of loops shows the new start frame and stays still.
  void AniSprite::SetFrameRange(unsigned start, unsigned end)
  {
    m_endFrame = end;
    m_startFrame = start;
    m_currentFrame = start;
    CellsFrom(start);
  }

  void AniSprite::SetFrameRange(float start, float end)
  {
    // Scripts pass any number; a plain cast of a huge or non-finite one is undefined.
    SetFrameRange(static_cast<unsigned>(BoundedCount(start, 0, MAX_FRAME, "AniSprite.SetFrameRange start")),
                  static_cast<unsigned>(BoundedCount(end, 0, MAX_FRAME, "AniSprite.SetFrameRange end")));
  }

  void AniSprite::SetStartFrame(const unsigned &value)
  {
    m_startFrame = value;
    m_currentFrame = value;
    CellsFrom(value);
  }

  // Moving the end also rewinds playback to the start frame.
  void AniSprite::SetEndFrame(const unsigned &value)
  {
    m_endFrame = value;
    m_currentFrame = m_startFrame;
    CellsFrom(m_startFrame);
  }

  void AniSprite::SetFrames(const Vec2 &value) { m_frames = value; }

  void AniSprite::Advance(float dt)
  {
    if (m_paused)
      return;
    // Time per frame: a rate of 20 gives 0.05.
    const float period = 1.0f / BoundedFloat(m_frameRate, 20.0f, -1.0e9f, 1.0e9f, "AniSprite.m_frameRate");
    m_elapsed += dt;
    // Written as a negation so that a NaN on either side also returns here.
    if (!(m_elapsed > period))
      return;
    ++m_currentFrame;
    // Carries the excess over: 0.06 elapsed at a period of 0.05 leaves 0.01. A call steps one
    // frame at most, so a long dt is caught up over the following calls.
    m_elapsed -= period;
    // The end frame is itself shown: a range of 0 to 3 plays four frames.
    if (m_currentFrame > m_endFrame)
    {
      m_currentFrame = m_startFrame;
      m_currentCell = m_startCell;
      // Counts passes: 3 drops to 2, then to 1, and the third pass ends in the pause. -1 loops
      // forever, while 0 and 1 both stop after a single pass.
      if (m_loop > 1)
        --m_loop;
      else if (m_loop != -1)
      {
        // Set before the event, so that an "AnimEnd" handler can clear it and restart the sprite.
        // The sprite is already back on its start frame by then.
        m_paused = true;
        if (GameObject *owner = GetOwner())
          owner->GetHooks().Call(Events::AnimEnd);
      }
      return;
    }
    m_currentCell.x += 1.0f;
    // Past the last column the cell moves to the start of the next row, the same order CellsFrom
    // uses.
    if (m_currentCell.x >= static_cast<float>(Columns()))
    {
      m_currentCell.x = 0.0f;
      m_currentCell.y += 1.0f;
    }
  }

  void AniSprite::Draw()
  {
    if (m_hidden || !GRAPHICS)
      return;
    Transform *t = ResolveTransform(m_space, m_transform);
    if (!t)
      return;
    const float columns = static_cast<float>(Columns());
    const float rows = static_cast<float>(Rows());
    // On a sheet of 4 columns and 2 rows, cell (1, 1) covers U 0.25 to 0.5 and V 0.5 to 1.
    m_cellSize = Vec2(1.0f / columns, 1.0f / rows);
    m_cellStartU = m_currentCell.x / columns;
    m_cellStartV = m_currentCell.y / rows;
    m_cellEndU = m_cellStartU + m_cellSize.x;
    m_cellEndV = m_cellStartV + m_cellSize.y;
    const Vec3 position = t->GetTranslation();
    const Vec3 scale = t->GetScale();
    GRAPHICS->SetPosition(position.x, position.y, position.z);
    GRAPHICS->SetRotation(t->GetRotation());
    GRAPHICS->SetColor(Color.x, Color.y, Color.z, Color.w);
    GRAPHICS->SetObjectScale(Size.x * scale.x, Size.y * scale.y);
    GRAPHICS->SetUV(m_cellStartU, m_cellStartV, m_cellEndU, m_cellEndV);
    GRAPHICS->SetCamState(0);
    GRAPHICS->SetSpriteFlip(m_flipX, m_flipY);
    GRAPHICS->DrawSprite(m_texture);
  }
}
