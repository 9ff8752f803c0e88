/*
 * Plays and draws frame sequences from an atlas, and holds the atlas lookups that SpineLight also
 * uses. Initialize finds the entity and connects the hooks: LogicUpdate steps the frame through
 * Advance, EditorUpdate does the same while a level is being edited, and Draw shows the result.
 * The setters store a name and a mode without looking anything up; Draw notices the changed name
 * and finds the sequence. SpineLight reads the frame, flips and reference size kept here to match
 * the picture.
 */
#include "components/graphics/SpineSprite.h"

#include <cmath>

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // Finds the entity's sequences and fills in the atlas and texture handles on the way. Null means
  // not found for now, and the Draw methods that call this try again. Callers do not own the
  // result, which comes from the renderer. The last pair warned about is remembered in reported,
  // so a different missing pair gets its own message.
  const DirectVantor::SequenceMap *FindAtlasEntity(const std::string &atlasName, const std::string &entityName,
                                                   DirectVantor::Handle &atlas, DirectVantor::Handle &texture,
                                                   std::string &reported)
  {
    if (!GRAPHICS || !GRAPHICS->GetRenderer())
      return nullptr;
    DirectVantor::RenderContext *renderer = GRAPHICS->GetRenderer();
    atlas = GRAPHICS->GetAtlas(atlasName);
    const DirectVantor::SequenceMap *entity = nullptr;
    if (atlas.type == DirectVantor::OT_ATLAS)
    {
      if (const DirectVantor::Atlas *record = renderer->GetAtlas(atlas))
        texture = GRAPHICS->LoadTexture(record->textureName);
      entity = renderer->GetAtlasEntity(atlas, entityName);
    }
    if (!entity)
    {
      // Retried at every draw; said once, not sixty times a second.
      const std::string key = atlasName + "/" + entityName;
      if (reported != key)
      {
        reported = key;
        if (atlas.type != DirectVantor::OT_ATLAS)
          Trace(TRACE_WARNING, "Atlas \"%s.atlas\" is not loaded; its sprites draw nothing", atlasName.c_str());
        else
          Trace(TRACE_WARNING, "Atlas \"%s\" has no entity \"%s\"; its sprites draw nothing", atlasName.c_str(),
                entityName.c_str());
      }
    }
    return entity;
  }

  const DirectVantor::FrameRect *SequenceFrame(const DirectVantor::Sequence *sequence, int index)
  {
    if (!sequence || index < 0 || static_cast<size_t>(index) >= sequence->frames.size())
      return nullptr;
    return &sequence->frames[static_cast<size_t>(index)];
  }

  void SpineSprite::ResolveEntity()
  {
    m_entity = FindAtlasEntity(atlasName, entityName, m_atlas, m_atlasTexture, m_reported);
  }

  void SpineSprite::Initialize()
  {
    m_resolvedSequence = "none";
    m_editorEntity = "none";
    m_transform = OwnerTransform(GetOwner());
    ResolveEntity();
    if (m_space)
    {
      m_space->GetHooks().Connect(Events::FrameUpdate, m_self, BindFunction<&SpineSprite::EditorUpdate>());
      m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&SpineSprite::Advance>());
      m_space->GetHooks().Connect(Events::Draw, m_self, BindFunction<&SpineSprite::Draw>());
    }
    if (m_entity)
    {
      auto found = m_entity->find(sequenceName);
      if (found != m_entity->end())
      {
        m_sequence = &found->second;
        m_resolvedSequence = sequenceName;
        m_frameCount = static_cast<std::int32_t>(found->second.frames.size());
        // Set here and not when Draw changes the sequence: later sequences are placed against the
        // size of the one found at initialisation.
        m_referenceFrameSize = Vec2(found->second.frameWidth, found->second.frameHeight);
      }
    }
    m_elapsed = 0.0f;
    m_currentFrame = 0;
    m_flipX = false;
    m_flipY = false;
    m_rangeMode = false;
    m_rangeLooping = false;
    m_plainMode = true;
  }

  void SpineSprite::Remove()
  {
    if (m_space)
    {
      m_space->GetHooks().Disconnect(Events::Draw, m_self);
      m_space->GetHooks().Disconnect(Events::FrameUpdate, m_self);
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    }
    m_entity = nullptr;
    m_sequence = nullptr;
  }

  void SpineSprite::SetSequence(const std::string &name, float rate)
  {
    // The current frame carries over instead of restarting. Once Draw has taken over a new count
    // of 4, frame 9 steps to (9 + 1) % 4 = 2.
    framerate = rate;
    sequenceName = name;
    m_rangeMode = false;
    m_rangeLooping = false;
    m_plainMode = true;
  }

  void SpineSprite::SetSequenceRange(const std::string &name, float rate, int start, int end)
  {
    framerate = rate;
    sequenceName = name;
    m_rangeStart = start;
    m_rangeEnd = end;
    m_rangeMode = true;
    // The frame goes back to 0 only when coming from plain playback, so calling this again and
    // again does not hold the animation at its first frame.
    if (m_plainMode)
    {
      m_plainMode = false;
      m_currentFrame = 0;
    }
  }

  int SpineSprite::DrawnFrame() const
  {
    // Once looping, the counter is relative to the range: a counter of 2 with a range start of 5
    // draws frame 7. Before that it is the frame itself.
    return m_rangeMode && m_rangeLooping ? m_currentFrame + m_rangeStart : m_currentFrame;
  }

  void SpineSprite::Advance(float dt)
  {
    m_elapsed += dt;
    // Written as a negation so that a framerate of 0 (an infinite wait) or NaN never steps. At 30
    // the wait is 0.0333: ticks of 0.016 step on the third, at 0.048.
    if (!(m_elapsed > 1.0f / framerate))
      return;
    if (m_rangeMode)
    {
      // Equal ends would make the modulo below divide by zero; such a range holds its one frame
      // instead.
      if (m_rangeStart != m_rangeEnd)
      {
        if (m_currentFrame < m_rangeStart)
          ++m_currentFrame;
        else
        {
          m_rangeLooping = true;
          m_currentFrame = (m_currentFrame + 1) % (m_rangeEnd - m_rangeStart);
        }
      }
      else
      {
        m_currentFrame = m_rangeStart;
      }
    }
    else if (m_frameCount <= 0)
    {
      // A sequence without frames has nothing to step through.
      m_currentFrame = 0;
    }
    else if (!m_reverse)
    {
      m_currentFrame = (m_currentFrame + 1) % m_frameCount;
    }
    else
    {
      // Stepping below 0 wraps to the last frame: with 8 frames, 0 is followed by 7.
      --m_currentFrame;
      if (m_currentFrame < 0)
        m_currentFrame = m_frameCount - 1;
    }
    // Any surplus time is dropped, so a long dt still steps one frame at most.
    m_elapsed = 0.0f;
  }

  void SpineSprite::EditorUpdate(float dt)
  {
    if (!EditingLevel())
      return;
    // An entity name changed during editing is looked up once here, not at each update. The first
    // editing update normally does so too, since Initialize resets the remembered name.
    if (entityName != m_editorEntity)
    {
      ResolveEntity();
      m_editorEntity = entityName;
    }
    Advance(dt);
  }

  void SpineSprite::Draw()
  {
    if (!m_entity)
    {
      ResolveEntity();
      return;
    }
    Transform *t = ResolveTransform(m_space, m_transform);
    if (!t || !GRAPHICS)
      return;
    const float rotation = t->GetRotation();
    const float c = std::cos(rotation), s = std::sin(rotation);
    const Vec2 up(-s * 10.0f, c * 10.0f);
    // Resolved here and not in the setters, which may run while the entity is still missing.
    if (sequenceName != m_resolvedSequence)
    {
      auto found = m_entity->find(sequenceName);
      if (found != m_entity->end())
      {
        m_sequence = &found->second;
        m_frameCount = static_cast<std::int32_t>(found->second.frames.size());
      }
      else
      {
        m_sequence = nullptr;
      }
      m_resolvedSequence = sequenceName;
    }
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    Vec2 offset(0.0f, 0.0f);
    if (m_sequence)
    {
      // A frame outside the sequence (an empty sequence, a range past its
      // end) is not read: nothing is drawn for it.
      const DirectVantor::FrameRect *frame = SequenceFrame(m_sequence, DrawnFrame());
      if (!frame)
        return;
      u0 = frame->u0;
      v0 = frame->v0;
      u1 = frame->u1;
      v1 = frame->v1;
      // Places a sequence of another frame size against the reference: a reference 80 wide and a
      // frame 100 wide give -10, which moves an unturned, unflipped sprite by 10 in x.
      float ox = (m_referenceFrameSize.x - m_sequence->frameWidth) * 0.5f;
      const float oy = (m_referenceFrameSize.y - m_sequence->frameHeight) * 0.5f;
      if (m_flipX)
        ox = -ox;
      offset = Vec2(ox * c - oy * s, ox * s + oy * c);
    }
    const Vec3 position = t->GetTranslation();
    const Vec3 scale = t->GetScale();
    GRAPHICS->SetPosition(position.x - offset.x + up.x, position.y - offset.y + up.y, position.z);
    GRAPHICS->SetRotation(rotation);
    GRAPHICS->SetObjectScale(scale.x, scale.y);
    GRAPHICS->SetColor(Color.x, Color.y, Color.z, Color.w);
    GRAPHICS->SetUV(u0, v0, u1, v1);
    GRAPHICS->SetCamState(0);
    GRAPHICS->SetSpriteFlip(m_flipX, m_flipY);
    GRAPHICS->DrawSprite(m_atlasTexture);
  }
}
