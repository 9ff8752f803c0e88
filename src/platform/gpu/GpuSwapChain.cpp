#include "platform/gpu/GpuDevice.h"

#include <SDL.h>

#include <cstring>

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
    if (!GpuInternal::ContextAlive())
      return;
    if (m_framebuffer)
      glDeleteFramebuffers(1, &m_framebuffer);
    if (m_copyProgram)
      glDeleteProgram(m_copyProgram);
    if (m_copyVertexArray)
      glDeleteVertexArrays(1, &m_copyVertexArray);
  }

  // One triangle over the whole window, each pixel reading the back buffer's
  // texel of its row counted from the top.
  bool GpuSwapChain::MakeCopyProgram()
  {
    static const char vertex[] = R"(
void main()
{
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";
    static const char pixel[] = R"(
uniform sampler2D Picture;
out vec4 Target;
void main()
{
  ivec2 size = textureSize(Picture, 0);
  Target = texelFetch(Picture, ivec2(gl_FragCoord.x, float(size.y) - gl_FragCoord.y), 0);
}
)";
    m_copyTried = true;
    const GLuint vs = GpuInternal::CompileShader(GL_VERTEX_SHADER, vertex, sizeof(vertex) - 1);
    const GLuint ps = GpuInternal::CompileShader(GL_FRAGMENT_SHADER, pixel, sizeof(pixel) - 1);
    if (vs && ps)
    {
      const GLuint program = glCreateProgram();
      glAttachShader(program, vs);
      glAttachShader(program, ps);
      glLinkProgram(program);
      GLint linked = GL_FALSE;
      glGetProgramiv(program, GL_LINK_STATUS, &linked);
      if (linked)
        m_copyProgram = program;
      else
        glDeleteProgram(program);
    }
    if (vs)
      glDeleteShader(vs);
    if (ps)
      glDeleteShader(ps);
    if (m_copyProgram)
    {
      glGenVertexArrays(1, &m_copyVertexArray);
      glUseProgram(m_copyProgram);
      glUniform1i(glGetUniformLocation(m_copyProgram, "Picture"), 0);
      glUseProgram(0);
    }
    else
      GpuWarn("gpu: the picture is copied to the window the slow way");
    return m_copyProgram != 0;
  }

  // The copy as a draw, not a blit: a software rasteriser writes it on its
  // fast path, several times quicker than its flipping blit.
  void GpuSwapChain::CopyToWindow(int width, int height)
  {
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool sameSize = width == static_cast<int>(m_desc.width) && height == static_cast<int>(m_desc.height);
    if (!sameSize || (!m_copyProgram && (m_copyTried || !MakeCopyProgram())))
    {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
      glBlitFramebuffer(0, 0, static_cast<GLint>(m_desc.width), static_cast<GLint>(m_desc.height), 0, height, width,
                        0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      return;
    }
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_copyProgram);
    glBindVertexArray(m_copyVertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, m_backBuffer->m_id);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // The back buffer is the window's own while it has the window's size; else
  // a texture of our own, which Present copies to the window, flipped to GL's
  // rows.
  // A new texture's bytes are whatever the driver's memory held (often the
  // old back buffer's picture): what the frames never draw, the letterbox
  // bars after a resize, must start black.
  void GpuSwapChain::ClearNewBuffer()
  {
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    GLboolean colourMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (scissor)
      glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
  }

  namespace
  {
    // Drawing into the window as into a target needs GL to turn the
    // window's rows round (clip control, core from GL 4.5).
    bool CanTurnWindowRows()
    {
      GLint major = 0, minor = 0, count = 0;
      glGetIntegerv(GL_MAJOR_VERSION, &major);
      glGetIntegerv(GL_MINOR_VERSION, &minor);
      if (major > 4 || (major == 4 && minor >= 5))
        return true;
      glGetIntegerv(GL_NUM_EXTENSIONS, &count);
      for (GLint i = 0; i < count; ++i)
      {
        const auto *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && std::strcmp(name, "GL_ARB_clip_control") == 0)
          return true;
      }
      return false;
    }
  }

  bool GpuSwapChain::MakeBackBuffer()
  {
    m_backBuffer.reset(new GpuTexture2D());
    m_backBuffer->m_desc.width = m_desc.width;
    m_backBuffer->m_desc.height = m_desc.height;
    m_backBuffer->m_desc.format = Format::R8G8B8A8_UNorm;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window *>(m_window), &w, &h);
    if (m_intoWindow && w == static_cast<int>(m_desc.width) && h == static_cast<int>(m_desc.height) &&
        CanTurnWindowRows())
    {
      // The frame is drawn straight into the window: a copy of a texture of
      // our own would cost one more full-screen pass a frame under a
      // software rasteriser. Its rows then run bottom first, which the
      // context turns round for every draw, clear and read.
      m_backBuffer->m_window = true;
      m_backBuffer->m_desc.bindFlags = BindRenderTarget;
      if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
      m_framebuffer = 0;
      ClearNewBuffer();
      return true;
    }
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
    if (status == GL_FRAMEBUFFER_COMPLETE)
      ClearNewBuffer();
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
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GpuInternal::DrawInGlRows();
    if (m_backBuffer->m_window)
    {
      // The overlay finds the window as the copy would have left it.
      glDisable(GL_SCISSOR_TEST);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    else
      CopyToWindow(w, h);
    if (s_overlay)
    {
      glViewport(0, 0, w, h);
      s_overlay(w, h);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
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
