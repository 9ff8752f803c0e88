#include "platform/gpu/GpuResources.h"

#include "platform/gpu/GpuGl.h"

namespace Platform
{
  GpuBuffer::~GpuBuffer()
  {
    if (m_id && GpuInternal::ContextAlive())
      glDeleteBuffers(1, &m_id);
  }

  GpuTexture2D::~GpuTexture2D()
  {
    if (m_id && GpuInternal::ContextAlive())
      glDeleteTextures(1, &m_id);
  }

  GpuRenderTargetView::~GpuRenderTargetView()
  {
    if (m_framebuffer && GpuInternal::ContextAlive())
      glDeleteFramebuffers(1, &m_framebuffer);
  }

  GpuDepthStencilView::~GpuDepthStencilView()
  {
    if (m_framebuffer && GpuInternal::ContextAlive())
      glDeleteFramebuffers(1, &m_framebuffer);
  }

  GpuVertexShader::~GpuVertexShader()
  {
    if (m_id && GpuInternal::ContextAlive())
    {
      GpuInternal::ForgetShader(m_id);
      glDeleteShader(m_id);
    }
  }

  GpuPixelShader::~GpuPixelShader()
  {
    if (m_id && GpuInternal::ContextAlive())
    {
      GpuInternal::ForgetShader(m_id);
      glDeleteShader(m_id);
    }
  }

  GpuSamplerState::~GpuSamplerState()
  {
    if (GpuInternal::ContextAlive())
    {
      if (m_id)
        glDeleteSamplers(1, &m_id);
      if (m_noMipId)
        glDeleteSamplers(1, &m_noMipId);
    }
  }
}
