#pragma once

namespace Platform
{
  struct Float2
  {
    float x = 0.0f;
    float y = 0.0f;
  };

  struct Float4
  {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
  };

  enum SpriteEffects : unsigned
  {
    SpriteEffects_None = 0,
    SpriteEffects_FlipHorizontally = 1,
    SpriteEffects_FlipVertically = 2,
    SpriteEffects_FlipBoth = 3,
  };

  enum class SpriteSortMode
  {
    Deferred,
    Immediate,
    Texture,
    BackToFront,
    FrontToBack,
  };

  // How the batch maps its transform to the target: Identity adds the viewport
  // mapping of pixels to clip space; Unspecified uses the transform as the whole
  // transform.
  enum class SpriteRotation
  {
    Unspecified = 0,
    Identity = 1,
  };

  struct VertexPositionColor
  {
    float position[3];
    float color[4];
  };

  struct VertexPositionColorTexture
  {
    float position[3];
    float color[4];
    float texcoord[2];
  };
}
