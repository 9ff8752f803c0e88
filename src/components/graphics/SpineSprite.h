#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "renderer/Atlas.h"
#include "renderer/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Frames of a named sequence of an atlas entity, played in order, in
  // reverse, or over a range (a lead-in from 0 up to the range start, then
  // the range looping), always drawn on "Draw".
  class SpineSprite : public GameComponent
  {
  public:
    SpineSprite() = default;
    SpineSprite(const SpineSprite &) = default;
    SpineSprite(SpineSprite &&) = default;
    ~SpineSprite() override = default;

    void Initialize() override;
    void Remove() override;

    void SetSequence(const std::string &name, float rate);
    void SetSequenceRange(const std::string &name, float rate, int start, int end);
    void SetReverse(bool reverse) { m_reverse = reverse; }
    void SetFlipX(bool flip) { m_flipX = flip; }
    void SetColor(const Vec4 &color) { Color = color; }

    void Advance(float dt);
    void EditorUpdate(float dt);
    void Draw();

    // The frame that is drawn: the current frame, offset by the range start
    // once a range loops.
    int DrawnFrame() const;

    std::string atlasName = "ninja";
    std::string entityName = "ninja";
    std::string sequenceName = "idle";
    float framerate = 20.0f;
    Vec4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    Handle m_transform = Handle::null;
    const DirectVantor::SequenceMap *m_entity = nullptr;
    float m_elapsed = 0.0f;
    std::int32_t m_currentFrame = 0;
    std::int32_t m_frameCount = 0;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_rangeMode = false;
    bool m_rangeLooping = false;
    bool m_plainMode = true;
    bool m_reverse = false;
    std::int32_t m_rangeStart = 0;
    std::int32_t m_rangeEnd = 0;
    std::string m_resolvedSequence = "none";
    std::string m_editorEntity = "none";
    DirectVantor::Handle m_atlas;
    DirectVantor::Handle m_atlasTexture;
    const DirectVantor::Sequence *m_sequence = nullptr;
    Vec2 m_referenceFrameSize{0.0f, 0.0f};
    // What was already reported missing, so a draw every frame logs it once.
    std::string m_reported;

  private:
    void ResolveEntity();
  };

  // Looks the atlas entity up by name; logs a missing atlas or entity once
  // per component (the `reported` text remembers what was said).
  const DirectVantor::SequenceMap *FindAtlasEntity(const std::string &atlasName, const std::string &entityName,
                                                   DirectVantor::Handle &atlas, DirectVantor::Handle &texture,
                                                   std::string &reported);
  // The frame's rectangle, or null when the index lies outside the sequence.
  const DirectVantor::FrameRect *SequenceFrame(const DirectVantor::Sequence *sequence, int index);
}
