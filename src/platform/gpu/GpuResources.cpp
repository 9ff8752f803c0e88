/*
 * Destroys the module's resource objects. Each destructor first has the live context drop its
 * pointers to the object, and those that own GL names then delete them if the GL context still
 * lives. Unbinding matters because the context keeps plain pointers and would follow them at the
 * next draw.
 */
#include "platform/gpu/GpuResources.h"

#include "platform/gpu/GpuGl.h"

namespace Platform
{
  GpuShaderResourceView::~GpuShaderResourceView() { GpuInternal::ForgetBinding(this); }
  GpuInputLayout::~GpuInputLayout() { GpuInternal::ForgetBinding(this); }
  GpuBlendState::~GpuBlendState() { GpuInternal::ForgetBinding(this); }
  GpuRasterizerState::~GpuRasterizerState() { GpuInternal::ForgetBinding(this); }
  GpuDepthStencilState::~GpuDepthStencilState() { GpuInternal::ForgetBinding(this); }

  GpuBuffer::~GpuBuffer()
  {
    GpuInternal::ForgetBinding(this);
    if (!GpuInternal::ContextAlive())
      return;
    // With several stores, m_id is only a copy of one of their names, so deleting the list covers
    // it.
    if (!m_stores.empty())
      glDeleteBuffers(static_cast<GLsizei>(m_stores.size()), m_stores.data());
    else if (m_id)
      glDeleteBuffers(1, &m_id);
  }

  GpuTexture2D::~GpuTexture2D()
  {
    GpuInternal::ForgetBinding(this);
    if (m_id && GpuInternal::ContextAlive())
      glDeleteTextures(1, &m_id);
  }

  GpuRenderTargetView::~GpuRenderTargetView()
  {
    GpuInternal::ForgetBinding(this);
    if (m_framebuffer && GpuInternal::ContextAlive())
      glDeleteFramebuffers(1, &m_framebuffer);
  }

  GpuDepthStencilView::~GpuDepthStencilView()
  {
    GpuInternal::ForgetBinding(this);
    if (m_framebuffer && GpuInternal::ContextAlive())
      glDeleteFramebuffers(1, &m_framebuffer);
  }

  GpuVertexShader::~GpuVertexShader()
  {
    GpuInternal::ForgetBinding(this);
    if (m_id && GpuInternal::ContextAlive())
    {
      // Programs are cached by shader name, and GL may give a deleted name to a new shader, which
      // would then match an old pair.
      GpuInternal::ForgetShader(m_id);
      glDeleteShader(m_id);
    }
  }

  GpuPixelShader::~GpuPixelShader()
  {
    GpuInternal::ForgetBinding(this);
    if (m_id && GpuInternal::ContextAlive())
    {
      GpuInternal::ForgetShader(m_id);
      glDeleteShader(m_id);
    }
  }

  GpuSamplerState::~GpuSamplerState()
  {
    GpuInternal::ForgetBinding(this);
    if (GpuInternal::ContextAlive())
    {
      if (m_id)
        glDeleteSamplers(1, &m_id);
      if (m_noMipId)
        glDeleteSamplers(1, &m_noMipId);
    }
  }
}
