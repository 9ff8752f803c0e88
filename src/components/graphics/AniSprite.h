#pragma once

#include "components/graphics/Sprite.h"

namespace Framework
{
  // A sprite sheet of equal cells, columns by rows, played as frames from the
  // start frame to the end frame at a frame rate, looping or a set number of
  // times; when the loops run out it pauses and calls its object's "AnimEnd".
  class AniSprite : public Sprite
  {
  public:
    AniSprite() = default;
    AniSprite(const AniSprite &) = default;
    AniSprite(AniSprite &&) = default;
    ~AniSprite() override = default;

    void Initialize() override;
    void Remove() override;

    void SetTexture(const std::string &name);
    void SetFrameRange(unsigned start, unsigned end);
    void SetFrameRange(float start, float end);
    void SetStartFrame(const unsigned &value);
    void SetEndFrame(const unsigned &value);
    void SetFrames(const Vec2 &value);

    void Advance(float dt);
    void Draw();

    // Columns and rows as whole numbers, never below 1 (a sheet with no
    // columns would divide by zero).
    unsigned Columns() const;
    unsigned Rows() const;

    Vec2 m_frames{1.0f, 1.0f};
    float m_frameRate = 20.0f;
    std::uint32_t m_currentFrame = 0;
    std::uint32_t m_startFrame = 0;
    std::uint32_t m_endFrame = 0;
    std::int32_t m_loop = -1;
    bool m_paused = false;
    bool m_hidden = false;
    bool m_frameUpdate = false;
    float m_cellStartU = 0.0f, m_cellStartV = 0.0f, m_cellEndU = 0.0f, m_cellEndV = 0.0f;
    std::uint32_t m_layer = 1;
    float m_elapsed = 0.0f;
    Vec2 m_cellSize{1.0f, 1.0f};
    Vec2 m_currentCell{0.0f, 0.0f};
    Vec2 m_startCell{0.0f, 0.0f};

  private:
    void CellsFrom(unsigned frame);
  };
}
