/*
 * Gives a Direct3D 11 style device context on top of OpenGL. The state setters mostly just record
 * what is bound, and each draw passes that record to GL through PrepareDraw, so the setters may be
 * called in whatever order suits the caller. Colour clears, uploads and read-backs reach GL at
 * once, while a depth clear waits for the first draw that tests depth. Bindings are plain pointers
 * that own nothing: a resource being destroyed asks the registered context to drop it. Code here
 * that binds another draw framebuffer puts the current target back before it returns.
 */
#include "platform/gpu/GpuDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gpu/FragmentCounter.h"
#include "platform/gpu/GpuGl.h"

namespace Platform
{
  namespace
  {
    // The switch has no default, so a compiler can warn when an enumerator is missing; a value
    // outside the list becomes GL_ONE. The two constant-colour factors read the colour PrepareDraw
    // hands to glBlendColor.
    GLenum BlendFactor(Blend blend)
    {
      switch (blend)
      {
      case Blend::Zero: return GL_ZERO;
      case Blend::One: return GL_ONE;
      case Blend::SrcColor: return GL_SRC_COLOR;
      case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
      case Blend::SrcAlpha: return GL_SRC_ALPHA;
      case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
      case Blend::DestAlpha: return GL_DST_ALPHA;
      case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
      case Blend::DestColor: return GL_DST_COLOR;
      case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
      case Blend::BlendFactor: return GL_CONSTANT_COLOR;
      case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
      }
      return GL_ONE;
    }

    // Whatever is not listed adds. RevSubtract is destination minus source, and for Min and Max GL
    // ignores the blend factors.
    GLenum BlendEquation(BlendOp op)
    {
      switch (op)
      {
      case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
      case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
      case BlendOp::Min: return GL_MIN;
      case BlendOp::Max: return GL_MAX;
      default: return GL_FUNC_ADD;
      }
    }

    // A value not listed passes every pixel, the same as having no comparison.
    GLenum Compare(ComparisonFunc func)
    {
      switch (func)
      {
      case ComparisonFunc::Never: return GL_NEVER;
      case ComparisonFunc::Less: return GL_LESS;
      case ComparisonFunc::Equal: return GL_EQUAL;
      case ComparisonFunc::LessEqual: return GL_LEQUAL;
      case ComparisonFunc::Greater: return GL_GREATER;
      case ComparisonFunc::NotEqual: return GL_NOTEQUAL;
      case ComparisonFunc::GreaterEqual: return GL_GEQUAL;
      default: return GL_ALWAYS;
      }
    }

    // A topology not listed is drawn as a triangle list.
    GLenum Mode(PrimitiveTopology topology)
    {
      switch (topology)
      {
      case PrimitiveTopology::PointList: return GL_POINTS;
      case PrimitiveTopology::LineList: return GL_LINES;
      case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
      case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
      default: return GL_TRIANGLES;
      }
    }
  }

  namespace
  {
    // Resource destructors hold no reference to a context, so they reach it through this pointer.
    // It is null until a context is registered and again once that context is destroyed.
    GpuDeviceContext *s_liveContext = nullptr;
  }

  namespace GpuInternal
  {
    // The address is only compared and not read through, so one untyped function serves every
    // resource class, and it may be called from within a destructor. Without a registered context
    // there is nothing to unbind.
    void ForgetBinding(const void *object)
    {
      if (s_liveContext && object)
        s_liveContext->Forget(object);
    }

    void SetLiveContext(GpuDeviceContext *context) { s_liveContext = context; }

    // Puts the clip origin back to GL's own lower left for code that draws by GL's convention.
    // Clearing m_rowsUp keeps the record true: the next window draw then sees a difference in
    // PrepareDraw and sets the upper-left origin again.
    void DrawInGlRows()
    {
      if (s_liveContext && s_liveContext->m_rowsUp)
      {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        s_liveContext->m_rowsUp = false;
      }
    }
  }

  // Clears every slot that holds the object, not just the first, since one buffer or view may be
  // bound in several places. A slot missed here would leave a dangling pointer for the next
  // PrepareDraw to follow, so a new kind of binding must be added to this list.
  void GpuDeviceContext::Forget(const void *object)
  {
    // Generic because the slots are pointers to different types; they are compared as bare
    // addresses.
    auto drop = [object](auto &binding) {
      if (static_cast<const void *>(binding) == object)
        binding = nullptr;
    };
    // The render target is the one binding that GL itself also holds between draws, so its
    // framebuffer is unbound along with the pointer.
    if (m_renderTarget == object)
    {
      m_renderTarget = nullptr;
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    drop(m_depthStencil);
    drop(m_blend);
    drop(m_depthState);
    drop(m_rasterizer);
    drop(m_layout);
    drop(m_vertexBuffer);
    drop(m_indexBuffer);
    drop(m_vertexShader);
    drop(m_pixelShader);
    for (auto &b : m_vsConstants)
      drop(b);
    for (auto &b : m_psConstants)
      drop(b);
    for (auto &r : m_resources)
      drop(r);
    for (auto &r : m_samplers)
      drop(r);
  }

  GpuDeviceContext::~GpuDeviceContext()
  {
    // If another context has registered since, its registration is left alone.
    if (s_liveContext == this)
      s_liveContext = nullptr;
    if (GpuInternal::ContextAlive())
    {
      glDeleteVertexArrays(1, &m_vertexArray);
      glDeleteFramebuffers(1, &m_readFramebuffer);
    }
  }

  // Unlike the other setters this one binds in GL straight away. Either pointer may be null.
  void GpuDeviceContext::OMSetRenderTargets(GpuRenderTargetView *renderTarget, GpuDepthStencilView *depthStencil)
  {
    m_renderTarget = renderTarget;
    m_depthStencil = depthStencil;
    RestoreFramebuffer();
  }

  // Binds the current target's framebuffer for drawing, also after a clear has bound another one.
  // Without a target it falls back to framebuffer 0, the window. withDepth tells whether the
  // coming draw needs the depth view attached.
  void GpuDeviceContext::RestoreFramebuffer(bool withDepth)
  {
    if (!m_renderTarget)
    {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_renderTarget->m_framebuffer);
    if (m_renderTarget->m_window)
    {
      // The window has no depth buffer and takes no attachment: nothing
      // drawn onto the picture tests depth.
      if (withDepth && m_depthStencil && !m_depthOnWindowReported)
        GpuReport("gpu: depth-tested drawing onto the window's back buffer is drawn without depth");
      // The flag stays set once raised, so the report comes once per context and not at every
      // draw.
      m_depthOnWindowReported = m_depthOnWindowReported || (withDepth && m_depthStencil);
      return;
    }
    // A bound depth view that the depth state neither tests nor writes changes
    // no pixel, so it is attached only for the draws that use it: attached, it
    // keeps a software rasteriser off its fast paths for every other draw.
    uint32_t depth = withDepth && m_depthStencil ? m_depthStencil->m_texture : 0;
    // GL keeps an attachment inside the framebuffer object, so each target remembers its own and
    // is changed only on a difference. With depth texture 7, three depth-tested draws in a row
    // attach it once, and a following draw without depth attaches 0. The call acts on the bound
    // framebuffer, so the bind above has to come first.
    if (m_renderTarget->m_attachedDepth != depth)
    {
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
      m_renderTarget->m_attachedDepth = depth;
    }
  }

  // A null blendFactor means one in all four channels. The last argument is ignored.
  void GpuDeviceContext::OMSetBlendState(const GpuBlendState *state, const float blendFactor[4], uint32_t)
  {
    m_blend = state;
    for (int i = 0; i < 4; ++i)
      m_blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
  }

  // Null is allowed here and in RSSetState: PrepareDraw then uses a default-constructed
  // description. The second argument is ignored.
  void GpuDeviceContext::OMSetDepthStencilState(const GpuDepthStencilState *state, uint32_t) { m_depthState = state; }
  void GpuDeviceContext::RSSetState(const GpuRasterizerState *state) { m_rasterizer = state; }

  // Only the first viewport is kept. A zero count or a null array leaves the previous one in
  // force.
  void GpuDeviceContext::RSSetViewports(uint32_t count, const Viewport *viewports)
  {
    if (count > 0 && viewports)
      m_viewport = viewports[0];
  }

  void GpuDeviceContext::IASetInputLayout(const GpuInputLayout *layout) { m_layout = layout; }

  // There is a single vertex stream. Stride and offset are in bytes and are used only when
  // PrepareDraw sets up the attributes.
  void GpuDeviceContext::IASetVertexBuffers(GpuBuffer *buffer, uint32_t stride, uint32_t offset)
  {
    m_vertexBuffer = buffer;
    m_vertexStride = stride;
    m_vertexOffset = offset;
  }

  // The offset is in bytes. The draws read R16_UInt as two-byte indices and any other format as
  // four-byte ones.
  void GpuDeviceContext::IASetIndexBuffer(GpuBuffer *buffer, Format format, uint32_t offset)
  {
    m_indexBuffer = buffer;
    m_indexFormat = format;
    m_indexOffset = offset;
  }

  void GpuDeviceContext::IASetPrimitiveTopology(PrimitiveTopology topology) { m_topology = topology; }
  void GpuDeviceContext::VSSetShader(const GpuVertexShader *shader) { m_vertexShader = shader; }
  void GpuDeviceContext::PSSetShader(const GpuPixelShader *shader) { m_pixelShader = shader; }

  // A null array unbinds the range: start 1 and count 2 with null empties slots 1 and 2. Slots
  // past the last are dropped silently, and slots outside the range keep their buffers.
  void GpuDeviceContext::VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer *const *buffers)
  {
    for (uint32_t i = 0; i < count && startSlot + i < kMaxConstantBufferSlots; ++i)
      m_vsConstants[startSlot + i] = buffers ? buffers[i] : nullptr;
  }

  // Same rules as for the vertex stage, but kept in a separate table, so slot 0 of each stage can
  // hold different buffers.
  void GpuDeviceContext::PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer *const *buffers)
  {
    for (uint32_t i = 0; i < count && startSlot + i < kMaxConstantBufferSlots; ++i)
      m_psConstants[startSlot + i] = buffers ? buffers[i] : nullptr;
  }

  void GpuDeviceContext::PSSetShaderResources(uint32_t startSlot, uint32_t count,
                                              const GpuShaderResourceView *const *views)
  {
    for (uint32_t i = 0; i < count && startSlot + i < kMaxShaderResourceSlots; ++i)
      m_resources[startSlot + i] = views ? views[i] : nullptr;
  }

  // Samplers share the slot count of the textures, because PrepareDraw pairs texture and sampler
  // by slot number.
  void GpuDeviceContext::PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerState *const *samplers)
  {
    for (uint32_t i = 0; i < count && startSlot + i < kMaxShaderResourceSlots; ++i)
      m_samplers[startSlot + i] = samplers ? samplers[i] : nullptr;
  }

  // A rectangle's first GL row: targets are stored top row first, so it is the
  // row counted from the top; the window's rows run bottom first.
  int32_t GpuDeviceContext::RowFromBottom(const GpuRenderTargetView *view, int32_t top, int32_t bottom)
  {
    // In a window 600 rows high, a rectangle from row 100 to row 150 starts at GL row 600 - 150 =
    // 450; in a texture target it starts at row 100. Without a view the top is returned as it is.
    return view && view->m_window ? static_cast<int32_t>(view->m_height) - bottom : top;
  }

  // The view need not be the bound target. GL clears obey the scissor and the colour mask, so both
  // are opened first; they can stay that way, since PrepareDraw sets them again for each draw.
  void GpuDeviceContext::ClearRenderTargetView(GpuRenderTargetView *view, const float color[4])
  {
    if (!view)
      return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view->m_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, color);
    GpuInternal::CountClearedPixels(static_cast<uint64_t>(view->m_width) * view->m_height);
    RestoreFramebuffer();
  }

  // Clears each rectangle by narrowing the scissor to it. A null list clears nothing, rather than
  // the whole view.
  void GpuDeviceContext::ClearRenderTargetView(GpuRenderTargetView *view, const float color[4], const Rect *rects,
                                               size_t count)
  {
    if (!view || !rects)
      return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view->m_framebuffer);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < count; ++i)
    {
      const Rect &r = rects[i];
      // Empty or inverted rectangles are skipped; GL rejects a scissor of negative size, and the
      // previous rectangle would then be cleared again.
      if (r.right <= r.left || r.bottom <= r.top)
        continue;
      glScissor(r.left, RowFromBottom(view, r.top, r.bottom), r.right - r.left, r.bottom - r.top);
      glClearBufferfv(GL_COLOR, 0, color);
      // GL clips the clear to the framebuffer by itself, but the count has to be clipped here. In
      // a view 40 wide, a rectangle from -10 to 50 counts min(50, 40) - max(-10, 0) = 40 columns.
      const int64_t width = std::min<int64_t>(r.right, view->m_width) - std::max<int64_t>(r.left, 0);
      const int64_t height = std::min<int64_t>(r.bottom, view->m_height) - std::max<int64_t>(r.top, 0);
      if (width > 0 && height > 0)
        GpuInternal::CountClearedPixels(static_cast<uint64_t>(width * height));
    }
    glDisable(GL_SCISSOR_TEST);
    RestoreFramebuffer();
  }

  // The corner is rounded down and the size truncated separately, so moving the viewport by a
  // fraction does not change its size. Left 10.7 with width 100.9 gives 10 to 110. Floor matters
  // for negative corners: -0.5 becomes -1, where a plain cast would give 0.
  Rect GpuDeviceContext::RSGetViewportPixels() const
  {
    Rect pixels;
    pixels.left = static_cast<int32_t>(std::floor(m_viewport.topLeftX));
    pixels.top = static_cast<int32_t>(std::floor(m_viewport.topLeftY));
    pixels.right = pixels.left + static_cast<int32_t>(m_viewport.width);
    pixels.bottom = pixels.top + static_cast<int32_t>(m_viewport.height);
    return pixels;
  }

  // Gives the corner and the reciprocal of the size, so that (x - rectangle[0]) * rectangle[2]
  // runs from 0 to 1 across the viewport. With left 100 and width 200, pixel 150 gives 50 * 0.005
  // = 0.25. An empty side gives 0 instead of a division by zero. It starts from the same whole
  // pixels that PrepareDraw passes to glViewport.
  void GpuDeviceContext::StretchedOverViewport(float rectangle[4]) const
  {
    const Rect pixels = RSGetViewportPixels();
    const int32_t width = pixels.right - pixels.left, height = pixels.bottom - pixels.top;
    rectangle[0] = static_cast<float>(pixels.left);
    rectangle[1] = static_cast<float>(pixels.top);
    rectangle[2] = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    rectangle[3] = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
  }

  // Null turns clipping off. The rectangle is copied, so the caller's need not outlive the call.
  void GpuDeviceContext::SetClipRect(const Rect *rect)
  {
    m_clipped = rect != nullptr;
    if (rect)
      m_clip = *rect;
  }

  // Only notes the clear; ClearPendingDepth carries it out. A second clear before that simply
  // replaces the depth value.
  void GpuDeviceContext::ClearDepthStencilView(GpuDepthStencilView *view, float depth)
  {
    if (!view)
      return;
    view->m_clearPending = true;
    view->m_clearDepth = depth;
  }

  // Runs through the view's own framebuffer. The clear obeys the scissor and the depth mask, so
  // both are opened here, and PrepareDraw must therefore call this before it sets either of them
  // for the draw.
  void GpuDeviceContext::ClearPendingDepth(GpuDepthStencilView *view)
  {
    if (!view || !view->m_clearPending)
      return;
    view->m_clearPending = false;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view->m_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearBufferfv(GL_DEPTH, 0, &view->m_clearDepth);
    RestoreFramebuffer(true);  // only a depth-tested draw clears it
  }

  // Hands out the buffer's copy in main memory, whatever the map kind, so earlier contents are
  // still there and nothing reaches GL until Unmap. An empty copy marks a buffer that cannot be
  // mapped; the caller then gets null.
  void *GpuDeviceContext::Map(GpuBuffer *buffer, MapKind)
  {
    if (!buffer || buffer->m_shadow.empty())
    {
      GpuReport("gpu: only dynamic buffers can be mapped");
      return nullptr;
    }
    return buffer->m_shadow.data();
  }

  // Uploads the first usedBytes of the mapped copy, where 0 means all of it and a larger number is
  // cut to the buffer's size. Bytes past usedBytes are not defined for the draws that follow.
  void GpuDeviceContext::Unmap(GpuBuffer *buffer, size_t usedBytes)
  {
    if (!buffer || buffer->m_shadow.empty())
      return;
    const size_t size = buffer->m_shadow.size();
    if (!buffer->m_stores.empty())
    {
      // Moves on to the next store, so the write avoids the one that recent draws read: with three
      // stores the index runs 0, 1, 2, 0. Draws look up m_id when they are issued, so later ones
      // pick up the new store without rebinding.
      buffer->m_store = (buffer->m_store + 1) % buffer->m_stores.size();
      buffer->m_id = buffer->m_stores[buffer->m_store];
      glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_id);
      glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes == 0 ? size : std::min(usedBytes, size)),
                      buffer->m_shadow.data());
      glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
      return;
    }
    // The copy-write target is used for uploads because no draw reads from it, so the vertex and
    // index bindings stay untouched.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_id);
    if (usedBytes == 0 || usedBytes >= size)
      glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), buffer->m_shadow.data(), GL_STREAM_DRAW);
    else
    {
      // Orphan the old storage, so a draw still reading it does not stall us.
      glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), buffer->m_shadow.data());
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }

  // Data must hold byteWidth bytes, as the whole buffer is replaced. The mapped copy is updated
  // too, otherwise a later Map and Unmap would bring back the old contents.
  void GpuDeviceContext::UpdateSubresource(GpuBuffer *buffer, const void *data)
  {
    if (!buffer || !data)
      return;
    if (!buffer->m_shadow.empty())
      std::memcpy(buffer->m_shadow.data(), data, buffer->m_shadow.size());
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_id);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, buffer->m_desc.byteWidth, data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }

  // Replaces the first level of an RGBA8 texture; other formats are ignored without a report. It
  // also renews the facts known of the texels, since the old ones no longer hold.
  void GpuDeviceContext::UpdateSubresource(GpuTexture2D *texture, const void *data, uint32_t rowPitch)
  {
    if (!texture || !data || texture->m_desc.format != Format::R8G8B8A8_UNorm)
      return;
    glBindTexture(GL_TEXTURE_2D, texture->m_id);
    // GL counts the row length in texels of four bytes: a pitch of 1024 bytes is 256 texels. A
    // pitch of 0 means the rows are packed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / 4));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture->m_desc.width),
                    static_cast<GLsizei>(texture->m_desc.height), GL_RGBA, GL_UNSIGNED_BYTE, data);
    // This setting belongs to the whole context and would skew later uploads if left in place.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Only the first level is replaced: a texture of several keeps none of its facts.
    *texture->m_facts = texture->m_desc.mipLevels == 1 && !texture->m_drawnInto
                          ? GpuInternal::ReadTexelFacts(data, texture->m_desc.width, texture->m_desc.height, rowPitch)
                          : TexelFacts{};
  }

  // Returns the linked program for a shader pair, linking it on first use. A pair that fails to
  // link gives 0 and is not stored, so each later draw with it tries and reports again.
  uint32_t GpuDeviceContext::ProgramFor(uint32_t vertexShader, uint32_t pixelShader)
  {
    uint32_t program = GpuInternal::FindProgram(vertexShader, pixelShader);
    if (program)
      return program;
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof(log), nullptr, log);
      GpuReport("gpu: shaders do not link: %s", log);
      glDeleteProgram(program);
      return 0;
    }
    // glUniform1i below writes to the program in use, so it must be made current first.
    glUseProgram(program);
    // Blocks are matched by name. VSConstants2 goes to binding point 2 and PSConstants2 to
    // kMaxConstantBufferSlots + 2, the same numbering PrepareDraw binds buffers by. A block the
    // shaders do not use has no index and is passed over.
    for (uint32_t slot = 0; slot < kMaxConstantBufferSlots; ++slot)
    {
      std::string vs = "VSConstants" + std::to_string(slot);
      std::string ps = "PSConstants" + std::to_string(slot);
      GLuint index = glGetUniformBlockIndex(program, vs.c_str());
      if (index != GL_INVALID_INDEX)
        glUniformBlockBinding(program, index, slot);
      index = glGetUniformBlockIndex(program, ps.c_str());
      if (index != GL_INVALID_INDEX)
        glUniformBlockBinding(program, index, kMaxConstantBufferSlots + slot);
    }
    // Texture3 reads from texture unit 3. The program keeps these values, so setting them once
    // after linking is enough.
    for (uint32_t slot = 0; slot < kMaxShaderResourceSlots; ++slot)
    {
      std::string name = "Texture" + std::to_string(slot);
      GLint location = glGetUniformLocation(program, name.c_str());
      if (location >= 0)
        glUniform1i(location, static_cast<GLint>(slot));
    }
    // Linking sets uniforms to zero, which is what false and 0.0 record here, so a first draw into
    // a texture needs no upload. Assigning the entry also replaces one left by a deleted program
    // whose name GL has reused.
    m_programRows[program] = {glGetUniformLocation(program, "TargetRows"), false, 0.0f};
    GpuInternal::StoreProgram(vertexShader, pixelShader, program);
    return program;
  }

  // Brings GL in line with everything recorded and returns whether the draw may go ahead. It sets
  // the state afresh for each draw, so GL state changed by clears in between does no harm. An
  // index buffer is not its concern; the indexed draws bind that afterwards.
  bool GpuDeviceContext::PrepareDraw()
  {
    if (!m_vertexShader || !m_pixelShader || !m_layout || !m_vertexBuffer)
    {
      GpuReport("gpu: draw without shaders, input layout or vertex buffer");
      return false;
    }
    uint32_t program = ProgramFor(m_vertexShader->m_id, m_pixelShader->m_id);
    if (!program)
      return false;
    glUseProgram(program);

    // The window's rows run bottom first: GL turns its pictures round itself,
    // so every draw rasterises as it would into a target; only the
    // rectangles given in rows and a pixel's own position need turning.
    const bool rowsUp = m_renderTarget && m_renderTarget->m_window;
    // The clip origin belongs to the context and not to the program, so it is tracked apart from
    // the uniform below and changed only when drawing moves between the window and a texture.
    if (rowsUp != m_rowsUp)
    {
      glClipControl(rowsUp ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
      m_rowsUp = rowsUp;
    }
    ProgramRows &rows = m_programRows[program];
    const float height = rowsUp ? static_cast<float>(m_renderTarget->m_height) : 0.0f;
    // Each program remembers the values it was last given. For a window 600 high it gets (1, 600)
    // once, and (0, 0) when it next draws into a texture. A location of -1 means the shaders do
    // not use the uniform.
    if (rows.location >= 0 && (rows.rowsUp != rowsUp || rows.height != height))
      glUniform2f(rows.location, rowsUp ? 1.0f : 0.0f, height);
    rows.rowsUp = rowsUp;
    rows.height = height;

    DepthStencilDesc depth = m_depthState ? m_depthState->m_desc : DepthStencilDesc{};
    RestoreFramebuffer(depth.depthEnable);
    const Rect pixels = RSGetViewportPixels();
    // In a window 600 high, a viewport covering rows 0 to 400 starts at GL row 200.
    glViewport(pixels.left, RowFromBottom(m_renderTarget, pixels.top, pixels.bottom), pixels.right - pixels.left,
               pixels.bottom - pixels.top);
    glDepthRange(m_viewport.minDepth, m_viewport.maxDepth);

    if (m_blend && m_blend->m_desc.renderTarget.blendEnable)
    {
      const RenderTargetBlendDesc &b = m_blend->m_desc.renderTarget;
      glEnable(GL_BLEND);
      glBlendFuncSeparate(BlendFactor(b.srcBlend), BlendFactor(b.destBlend), BlendFactor(b.srcBlendAlpha),
                          BlendFactor(b.destBlendAlpha));
      glBlendEquationSeparate(BlendEquation(b.blendOp), BlendEquation(b.blendOpAlpha));
      glBlendColor(m_blendFactor[0], m_blendFactor[1], m_blendFactor[2], m_blendFactor[3]);
    }
    else
      glDisable(GL_BLEND);
    // The write mask counts even when blending is off. Without a blend state all channels are
    // written.
    uint8_t mask = m_blend ? m_blend->m_desc.renderTarget.renderTargetWriteMask : static_cast<uint8_t>(ColorWriteAll);
    glColorMask(mask & ColorWriteRed, mask & ColorWriteGreen, mask & ColorWriteBlue, mask & ColorWriteAlpha);

    if (depth.depthEnable)
    {
      // Has to come before the depth mask and the scissor are set below, as it changes both. A
      // draw that does not test depth leaves the clear pending.
      ClearPendingDepth(m_depthStencil);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(Compare(depth.depthFunc));
      glDepthMask(depth.depthWriteEnable ? GL_TRUE : GL_FALSE);
    }
    else
    {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    }

    // Targets are stored top row first, so the design's clockwise is GL's
    // counter-clockwise.
    RasterizerDesc raster = m_rasterizer ? m_rasterizer->m_desc : RasterizerDesc{};
    if (raster.cullMode == CullMode::None)
      glDisable(GL_CULL_FACE);
    else
    {
      glEnable(GL_CULL_FACE);
      glCullFace(raster.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    glFrontFace(raster.frontCounterClockwise ? GL_CW : GL_CCW);
    // The two are opposites: with clipping off, GL clamps depths beyond the near and far planes
    // instead of cutting the geometry there.
    if (raster.depthClipEnable)
      glDisable(GL_DEPTH_CLAMP);
    else
      glEnable(GL_DEPTH_CLAMP);
    // An inverted clip rectangle is given size 0, which draws nothing, because GL refuses a
    // negative size and would keep the old scissor.
    if (m_clipped)
    {
      glEnable(GL_SCISSOR_TEST);
      glScissor(m_clip.left, RowFromBottom(m_renderTarget, m_clip.top, m_clip.bottom),
                std::max(0, m_clip.right - m_clip.left), std::max(0, m_clip.bottom - m_clip.top));
    }
    else
      glDisable(GL_SCISSOR_TEST);

    // Empty slots are bound to 0, so no buffer of an earlier draw stays visible. The pixel stage
    // follows the vertex stage, as ProgramFor laid out.
    for (uint32_t slot = 0; slot < kMaxConstantBufferSlots; ++slot)
    {
      glBindBufferBase(GL_UNIFORM_BUFFER, slot, m_vsConstants[slot] ? m_vsConstants[slot]->m_id : 0);
      glBindBufferBase(GL_UNIFORM_BUFFER, kMaxConstantBufferSlots + slot,
                       m_psConstants[slot] ? m_psConstants[slot]->m_id : 0);
    }
    for (uint32_t slot = 0; slot < kMaxShaderResourceSlots; ++slot)
    {
      glActiveTexture(GL_TEXTURE0 + slot);
      const GpuShaderResourceView *view = m_resources[slot];
      // A texture that is the current render target reads as empty, as the
      // design's pre-multiply pass expects; GL would loop back undefined.
      bool loops = view && m_renderTarget && !m_renderTarget->m_window && view->m_texture == m_renderTarget->m_texture;
      glBindTexture(GL_TEXTURE_2D, view && !loops ? view->m_texture : 0);
      const GpuSamplerState *sampler = m_samplers[slot];
      GLuint samplerId = 0;
      // In GL, a mipmapping filter on a texture without the levels it expects makes the texture
      // incomplete, so single-level textures take the variant without mips. With no sampler bound,
      // 0 leaves the texture's own parameters in charge.
      if (sampler)
        samplerId = view && view->m_mipLevels <= 1 ? sampler->m_noMipId : sampler->m_id;
      glBindSampler(slot, samplerId);
    }
    glActiveTexture(GL_TEXTURE0);

    // The order matters: the attribute calls write into the bound vertex array, and
    // glVertexAttribPointer captures whichever array buffer is bound at that moment.
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer->m_id);
    // Turns off what an earlier layout enabled; left on, it would still fetch from that layout's
    // buffer. Locations must stay below 10 to be covered.
    for (GLuint location = 0; location < 10; ++location)
      glDisableVertexAttribArray(location);
    for (const GpuInputLayout::Element &element : m_layout->m_elements)
    {
      glEnableVertexAttribArray(static_cast<GLuint>(element.location));
      // The offsets add up in bytes: a buffer offset of 256 and an element offset of 12 start at
      // byte 268. Integer components are not normalised, so a byte of 255 reaches the shader as
      // 255.0.
      glVertexAttribPointer(static_cast<GLuint>(element.location), element.components, element.glType, GL_FALSE,
                            static_cast<GLsizei>(m_vertexStride),
                            reinterpret_cast<const void *>(static_cast<uintptr_t>(m_vertexOffset + element.offset)));
    }
    return true;
  }

  // An empty draw returns before PrepareDraw, so it neither reports nor carries out a pending
  // depth clear. Only draws actually issued are counted.
  void GpuDeviceContext::Draw(uint32_t vertexCount, uint32_t startVertex)
  {
    if (vertexCount == 0 || !PrepareDraw())
      return;
    glDrawArrays(Mode(m_topology), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
    ++m_drawCalls;
  }

  void GpuDeviceContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
  {
    if (indexCount == 0 || !m_indexBuffer || !PrepareDraw())
      return;
    // The index buffer binding is part of the vertex array, so it must follow PrepareDraw, which
    // binds that array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer->m_id);
    bool wide = m_indexFormat != Format::R16_UInt;
    // GL wants a byte offset: a buffer offset of 100 and start index 6 give 112 with two-byte
    // indices and 124 with four-byte ones. baseVertex is then added to each index read.
    uintptr_t offset = m_indexOffset + static_cast<uintptr_t>(startIndex) * (wide ? 4u : 2u);
    glDrawElementsBaseVertex(Mode(m_topology), static_cast<GLsizei>(indexCount),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void *>(offset),
                             baseVertex);
    ++m_drawCalls;
  }

  // As DrawIndexed without a base vertex, but the caller promises that each index lies between
  // firstVertex and lastVertex, both included. An inverted range draws nothing.
  void GpuDeviceContext::DrawIndexedRange(uint32_t indexCount, uint32_t startIndex, uint32_t firstVertex,
                                          uint32_t lastVertex)
  {
    if (indexCount == 0 || !m_indexBuffer || lastVertex < firstVertex || !PrepareDraw())
      return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer->m_id);
    bool wide = m_indexFormat != Format::R16_UInt;
    uintptr_t offset = m_indexOffset + static_cast<uintptr_t>(startIndex) * (wide ? 4u : 2u);
    glDrawRangeElements(Mode(m_topology), firstVertex, lastVertex, static_cast<GLsizei>(indexCount),
                        wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void *>(offset));
    ++m_drawCalls;
  }

  // Fills rgba with tightly packed pixels, top row first, and waits for the GPU to finish drawing
  // them. A null texture or another format returns false and leaves rgba as it was.
  bool GpuDeviceContext::ReadBack(const GpuTexture2D *texture, std::vector<uint8_t> &rgba)
  {
    if (!texture || texture->m_desc.format != Format::R8G8B8A8_UNorm)
    {
      GpuReport("gpu: only R8G8B8A8 textures are read back");
      return false;
    }
    const uint32_t w = texture->m_desc.width, h = texture->m_desc.height;
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (texture->m_window)
    {
      // GL's rows run bottom first; the design's top first.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      const size_t row = static_cast<size_t>(w) * 4;
      std::vector<uint8_t> line(row);
      // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and row 2
      // stays in place.
      for (uint32_t y = 0; y < h / 2; ++y)
      {
        uint8_t *top = &rgba[y * row], *bottom = &rgba[(h - 1 - y) * row];
        std::memcpy(line.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, line.data(), row);
      }
      return glGetError() == GL_NO_ERROR;
    }
    // Texture rows are already top first, so nothing is turned round. Only the read binding
    // changes, which leaves the current render target bound for drawing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->m_id, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Detached again so that the framebuffer, which lives as long as the context object, does not
    // hold on to the texture.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
  }

  // Sends the queued commands on without waiting for them; Finish returns only when they are
  // complete.
  void GpuDeviceContext::Flush() { glFlush(); }
  void GpuDeviceContext::Finish() { glFinish(); }
}
