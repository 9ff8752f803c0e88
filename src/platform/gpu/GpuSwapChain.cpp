#include "platform/gpu/GpuDevice.h"

#include <SDL.h>

#include "platform/gpu/GpuGl.h"

namespace Platform
{
  namespace
  {
    PresentOverlay s_overlay = nullptr;
    PresentCapture s_capture = nullptr;
  }

  void SetPresentOverlay(PresentOverlay overlay) { s_overlay = overlay; }
  void SetPresentCapture(PresentCapture capture) { s_capture = capture; }

  GpuSwapChain::~GpuSwapChain()
  {
    if (m_framebuffer && GpuInternal::ContextAlive())
      glDeleteFramebuffers(1, &m_framebuffer);
  }

  // The back buffer is a texture of our own, so it has the design's layout and
  // can be read back; Present copies it to the window, flipped to GL's rows.
  bool GpuSwapChain::MakeBackBuffer()
  {
    m_backBuffer.reset(new GpuTexture2D());
    m_backBuffer->m_desc.width = m_desc.width;
    m_backBuffer->m_desc.height = m_desc.height;
    m_backBuffer->m_desc.format = Format::R8G8B8A8_UNorm;
    m_backBuffer->m_desc.bindFlags = BindRenderTarget | BindShaderResource;
    glGenTextures(1, &m_backBuffer->m_id);
    glBindTexture(GL_TEXTURE_2D, m_backBuffer->m_id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_desc.width), static_cast<GLsizei>(m_desc.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!m_framebuffer)
      glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backBuffer->m_id, 0);
    GLenum status = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR)
    {
      GpuReport("gpu: cannot make a %ux%u back buffer", m_desc.width, m_desc.height);
      m_backBuffer.reset();
      return false;
    }
    return true;
  }

  bool GpuSwapChain::Present(uint32_t syncInterval, uint32_t)
  {
    if (!m_backBuffer)
      return false;
    int interval = syncInterval ? 1 : 0;
    if (interval != m_swapInterval)
    {
      if (SDL_GL_SetSwapInterval(interval) != 0 && interval == 0)
        GpuWarn("gpu: cannot turn vertical sync off: %s", SDL_GetError());
      m_swapInterval = interval;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window *>(m_window), &w, &h);
    GLint drawBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, static_cast<GLint>(m_desc.width), static_cast<GLint>(m_desc.height), 0, h, w, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (s_overlay)
    {
      GLint viewport[4] = {0, 0, 0, 0};
      glGetIntegerv(GL_VIEWPORT, viewport);
      glViewport(0, 0, w, h);
      s_overlay(w, h);
      glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    if (s_capture)
      s_capture(w, h);
    SDL_GL_SwapWindow(static_cast<SDL_Window *>(m_window));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    return true;
  }

  bool GpuSwapChain::ResizeBuffers(uint32_t, uint32_t width, uint32_t height, Format, uint32_t)
  {
    if (width == 0 || height == 0)
    {
      GpuReport("gpu: back buffer of %ux%u refused", width, height);
      return false;
    }
    m_desc.width = width;
    m_desc.height = height;
    return MakeBackBuffer();
  }

  bool GpuSwapChain::SetFullscreenState(bool fullscreen)
  {
    auto *window = static_cast<SDL_Window *>(m_window);
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    {
      GpuReport("gpu: cannot %s full screen: %s", fullscreen ? "enter" : "leave", SDL_GetError());
      return false;
    }
    m_fullscreen = fullscreen;
    return true;
  }
}
