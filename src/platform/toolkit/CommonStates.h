#pragma once

#include <memory>

#include "platform/gpu/GpuDevice.h"

namespace Platform
{
  // The fixed states everything draws with, made once per device. Textures are
  // pre-multiplied in this program, so every blend state takes pre-multiplied
  // source colour: AlphaBlend is (ONE, INV_SRC_ALPHA) and Additive (ONE, ONE).
  // The rasterizer states keep geometry in front of the near plane or behind the
  // far plane (depth is clamped, not clipped).
  class CommonStates
  {
  public:
    explicit CommonStates(GpuDevice *device);

    const GpuBlendState *Opaque() const { return m_opaque.get(); }
    const GpuBlendState *AlphaBlend() const { return m_alphaBlend.get(); }
    const GpuBlendState *Additive() const { return m_additive.get(); }
    const GpuBlendState *NonPremultiplied() const { return m_nonPremultiplied.get(); }

    const GpuDepthStencilState *DepthNone() const { return m_depthNone.get(); }
    const GpuDepthStencilState *DepthDefault() const { return m_depthDefault.get(); }
    const GpuDepthStencilState *DepthRead() const { return m_depthRead.get(); }

    const GpuRasterizerState *CullNone() const { return m_cullNone.get(); }
    const GpuRasterizerState *CullClockwise() const { return m_cullClockwise.get(); }
    const GpuRasterizerState *CullCounterClockwise() const { return m_cullCounterClockwise.get(); }

    const GpuSamplerState *PointWrap() const { return m_pointWrap.get(); }
    const GpuSamplerState *PointClamp() const { return m_pointClamp.get(); }
    const GpuSamplerState *LinearWrap() const { return m_linearWrap.get(); }
    const GpuSamplerState *LinearClamp() const { return m_linearClamp.get(); }
    const GpuSamplerState *AnisotropicWrap() const { return m_anisotropicWrap.get(); }
    const GpuSamplerState *AnisotropicClamp() const { return m_anisotropicClamp.get(); }

    static BlendDesc MakeBlend(Blend source, Blend destination);

  private:
    std::unique_ptr<GpuBlendState> m_opaque, m_alphaBlend, m_additive, m_nonPremultiplied;
    std::unique_ptr<GpuDepthStencilState> m_depthNone, m_depthDefault, m_depthRead;
    std::unique_ptr<GpuRasterizerState> m_cullNone, m_cullClockwise, m_cullCounterClockwise;
    std::unique_ptr<GpuSamplerState> m_pointWrap, m_pointClamp, m_linearWrap, m_linearClamp, m_anisotropicWrap,
      m_anisotropicClamp;
  };
}
