#pragma once

#include <cstdint>

// Records and constants of the gpu module. They keep the Direct3D 11 shapes and
// numeric values the renderer was designed against, so the renderer reads the
// same on every platform; only GpuDevice.cpp knows how they map onto OpenGL.
namespace Platform
{
  enum class Format : uint32_t
  {
    Unknown = 0,
    R32G32B32A32_Float = 2,
    R32G32B32_Float = 6,
    R32G32_Float = 16,
    R8G8B8A8_UNorm = 28,
    D32_Float = 40,
    R32_UInt = 42,
    R16_UInt = 57,
  };

  enum class Usage : uint32_t
  {
    Default = 0,
    Immutable = 1,
    Dynamic = 2,
  };

  enum BindFlag : uint32_t
  {
    BindVertexBuffer = 0x1,
    BindIndexBuffer = 0x2,
    BindConstantBuffer = 0x4,
    BindShaderResource = 0x8,
    BindRenderTarget = 0x20,
    BindDepthStencil = 0x40,
  };

  enum class Blend : uint32_t
  {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    BlendFactor = 14,
    InvBlendFactor = 15,
  };

  enum class BlendOp : uint32_t
  {
    Add = 1,
    Subtract = 2,
    RevSubtract = 3,
    Min = 4,
    Max = 5,
  };

  enum ColorWrite : uint8_t
  {
    ColorWriteRed = 1,
    ColorWriteGreen = 2,
    ColorWriteBlue = 4,
    ColorWriteAlpha = 8,
    ColorWriteAll = 15,
  };

  struct RenderTargetBlendDesc
  {
    bool blendEnable = false;
    Blend srcBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One;
    Blend destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    uint8_t renderTargetWriteMask = ColorWriteAll;
  };

  // One render target is all this program binds, so there is one entry.
  struct BlendDesc
  {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    RenderTargetBlendDesc renderTarget;
  };

  enum class Filter : uint32_t
  {
    MinMagMipPoint = 0,
    MinMagLinearMipPoint = 0x14,
    MinMagMipLinear = 0x15,
    Anisotropic = 0x55,
  };

  enum class AddressMode : uint32_t
  {
    Wrap = 1,
    Mirror = 2,
    Clamp = 3,
    Border = 4,
  };

  enum class ComparisonFunc : uint32_t
  {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
  };

  struct SamplerDesc
  {
    Filter filter = Filter::MinMagMipLinear;
    AddressMode addressU = AddressMode::Clamp;
    AddressMode addressV = AddressMode::Clamp;
    AddressMode addressW = AddressMode::Clamp;
    float mipLodBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    ComparisonFunc comparisonFunc = ComparisonFunc::Never;
    float minLod = 0.0f;
    float maxLod = 3.402823466e+38f;
  };

  enum class CullMode : uint32_t
  {
    None = 1,
    Front = 2,
    Back = 3,
  };

  struct RasterizerDesc
  {
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    // Off: nothing is cut at the near and far planes (depth is clamped instead),
    // so text laid just in front of its sprites' depth still shows.
    bool depthClipEnable = true;
    bool scissorEnable = false;
  };

  struct DepthStencilDesc
  {
    bool depthEnable = true;
    bool depthWriteEnable = true;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
  };

  struct BufferDesc
  {
    uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    bool cpuWrite = false;
  };

  struct Texture2DDesc
  {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    Format format = Format::R8G8B8A8_UNorm;
    Usage usage = Usage::Default;
    uint32_t bindFlags = BindShaderResource;
  };

  // Initial contents of a texture: tightly packed rows, top row first.
  struct SubresourceData
  {
    const void *data = nullptr;
    uint32_t rowPitch = 0;
  };

  // Vertex attributes are matched to shader inputs by semantic: a vertex shader
  // declares `layout(location = N) in ...` with N from InputLocation().
  struct InputElementDesc
  {
    const char *semanticName = "";
    uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    uint32_t alignedByteOffset = 0;
  };

  enum class PrimitiveTopology : uint32_t
  {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
  };

  enum class MapKind : uint32_t
  {
    WriteDiscard = 4,
  };

  // A viewport in pixels of the bound target, from its top-left corner.
  struct Viewport
  {
    float topLeftX = 0.0f;
    float topLeftY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
  };

  // A 4x4 matrix as 16 floats, rows first, in the row-vector convention (a point
  // is a row multiplied on the left), as the renderer builds them.
  struct Float4x4
  {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  };

  struct Rect
  {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };

  struct SwapChainDesc
  {
    uint32_t width = 0;
    uint32_t height = 0;
    Format format = Format::R8G8B8A8_UNorm;
    uint32_t bufferCount = 1;
    bool windowed = true;
  };

  constexpr uint32_t kMaxConstantBufferSlots = 4;
  constexpr uint32_t kMaxShaderResourceSlots = 8;

  // Attribute location of a semantic: POSITION 0, COLOR 1, TEXCOORD 2 + index.
  int InputLocation(const char *semanticName, uint32_t semanticIndex);
  // Bytes per element of a vertex or index format; 0 for formats that are neither.
  uint32_t FormatSize(Format format);
}
