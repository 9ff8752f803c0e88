/*
 * Builds a fixed set of blend, depth, rasterizer and sampler states in the constructor, through
 * small helpers that fill in a description and pass it to the device. MakeBlend is static and
 * needs no device, so other code can build matching blend descriptions with it.
 */
#include "platform/toolkit/CommonStates.h"

namespace Platform
{
  namespace
  {
    std::unique_ptr<GpuDepthStencilState> MakeDepth(GpuDevice *device, bool enable, bool write)
    {
      DepthStencilDesc desc;
      desc.depthEnable = enable;
      desc.depthWriteEnable = write;
      // LessEqual lets geometry drawn again at the same depth pass the test.
      desc.depthFunc = ComparisonFunc::LessEqual;
      return device->CreateDepthStencilState(desc);
    }

    std::unique_ptr<GpuRasterizerState> MakeRaster(GpuDevice *device, CullMode cull)
    {
      RasterizerDesc desc;
      desc.cullMode = cull;
      desc.frontCounterClockwise = false;
      desc.depthClipEnable = false;
      return device->CreateRasterizerState(desc);
    }

    std::unique_ptr<GpuSamplerState> MakeSampler(GpuDevice *device, Filter filter, AddressMode address)
    {
      SamplerDesc desc;
      desc.filter = filter;
      desc.addressU = desc.addressV = desc.addressW = address;
      desc.maxAnisotropy = 16;
      // The largest finite float, so no mip level is cut off.
      desc.maxLod = 3.402823466e+38f;
      return device->CreateSamplerState(desc);
    }
  }

  BlendDesc CommonStates::MakeBlend(Blend source, Blend destination)
  {
    BlendDesc desc;
    // One and Zero simply replace the target, so blending is turned off for that pair alone.
    desc.renderTarget.blendEnable = source != Blend::One || destination != Blend::Zero;
    desc.renderTarget.srcBlend = desc.renderTarget.srcBlendAlpha = source;
    desc.renderTarget.destBlend = desc.renderTarget.destBlendAlpha = destination;
    desc.renderTarget.blendOp = desc.renderTarget.blendOpAlpha = BlendOp::Add;
    desc.renderTarget.renderTargetWriteMask = ColorWriteAll;
    return desc;
  }

  CommonStates::CommonStates(GpuDevice *device)
  {
    m_opaque = device->CreateBlendState(MakeBlend(Blend::One, Blend::Zero));
    m_alphaBlend = device->CreateBlendState(MakeBlend(Blend::One, Blend::InvSrcAlpha));
    m_additive = device->CreateBlendState(MakeBlend(Blend::One, Blend::One));
    // Here the blend itself multiplies by alpha, so this state is for source colour that does not
    // yet hold it.
    m_nonPremultiplied = device->CreateBlendState(MakeBlend(Blend::SrcAlpha, Blend::InvSrcAlpha));
    m_depthNone = MakeDepth(device, false, false);
    m_depthDefault = MakeDepth(device, true, true);
    // Tested against the depth buffer but not written to it, so what is drawn later is not hidden
    // by it.
    m_depthRead = MakeDepth(device, true, false);
    m_cullNone = MakeRaster(device, CullMode::None);
    // Clockwise triangles are the front faces, as frontCounterClockwise is false, so culling the
    // front removes the clockwise ones.
    m_cullClockwise = MakeRaster(device, CullMode::Front);
    m_cullCounterClockwise = MakeRaster(device, CullMode::Back);
    m_pointWrap = MakeSampler(device, Filter::MinMagMipPoint, AddressMode::Wrap);
    m_pointClamp = MakeSampler(device, Filter::MinMagMipPoint, AddressMode::Clamp);
    m_linearWrap = MakeSampler(device, Filter::MinMagMipLinear, AddressMode::Wrap);
    m_linearClamp = MakeSampler(device, Filter::MinMagMipLinear, AddressMode::Clamp);
    m_anisotropicWrap = MakeSampler(device, Filter::Anisotropic, AddressMode::Wrap);
    m_anisotropicClamp = MakeSampler(device, Filter::Anisotropic, AddressMode::Clamp);
  }
}
