/*
 * Creates the one OpenGL 3.3 context a program may hold at a time and makes every GPU object that
 * lives in it. CreateDeviceAndSwapChain must succeed first; the device it hands out then checks
 * each description, makes the GL object, and returns either an owning pointer or null after a
 * report. Shader text passes through CompileShader, which puts a preamble in front of it, and
 * linked programs are kept in a map keyed by their two shader ids. That map, the two message
 * handlers and the context flag are shared state without locks. Destroying the device deletes the
 * programs and then the context, so it has to go after whatever still needs GL.
 */
#include "platform/gpu/GpuDevice.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/gpu/GpuGl.h"

namespace Platform
{
  namespace
  {
    GpuMessageHandler s_handler = nullptr;
    GpuMessageHandler s_warningHandler = nullptr;
    // True from the moment SDL has made the context until just before it is deleted; while it is
    // true a second device is refused.
    bool s_contextAlive = false;
    // Linked programs by (vertex shader id, pixel shader id). The map owns the program ids:
    // ForgetShader and DeleteAllPrograms delete them in GL as they drop the entries.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> s_programs;

    // ToTarget flips y so that the picture's top row lands in GL's row 0, the first in memory.
    // Depth becomes 2z - w because GL clips z to -w..w: with w = 2, z = 0 gives -2 (after the
    // divide -1) and z = 2 gives 2 (after the divide 1). The closing #line makes compile errors
    // count from the first line of the shader's own text.
    const char *const s_vertexPreamble =
      "#version 330 core\n"
      "vec4 ToTarget(vec4 clip) { return vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w); }\n"
      "#line 1\n";
    // TargetRows.x is a switch and TargetRows.y the target's height. With the switch on and a
    // height of 600, GL's bottom row centre 0.5 becomes 599.5, counted from the top. A uniform
    // that was never set is 0 in GL, which leaves the rows as they are. In StretchedOver a 4 texel
    // wide image gives an edge of 0.125, so reads stay within 0.125..0.875.
    const char *const s_pixelPreamble =
      "#version 330 core\n"
      "uniform vec2 TargetRows;\n"
      "vec2 TargetPixel()\n"
      "{\n"
      "  return TargetRows.x > 0.5 ? vec2(gl_FragCoord.x, TargetRows.y - gl_FragCoord.y) : gl_FragCoord.xy;\n"
      "}\n"
      // A texture stretched over a rectangle of the target (its corner, then
      // one over its size), read at this pixel. Every pass that reads it so
      // gets the same bytes, which coordinates interpolated over another
      // triangle would not; its edge texels hold beyond their centres.
      "vec4 StretchedOver(sampler2D image, vec4 rectangle)\n"
      "{\n"
      "  vec2 edge = 0.5 / vec2(textureSize(image, 0));\n"
      "  vec2 at = clamp((TargetPixel() - rectangle.xy) * rectangle.zw, edge, 1.0 - edge);\n"
      "  return textureLod(image, at, 0.0);\n"
      "}\n"
      "#line 1\n";

    // Gives 0 for a format that no texture can be made of here, such as the index formats;
    // CreateTexture2D takes the 0 as a refusal.
    GLenum TextureInternalFormat(Format format)
    {
      switch (format)
      {
      case Format::R8G8B8A8_UNorm: return GL_RGBA8;
      case Format::R32G32B32A32_Float: return GL_RGBA32F;
      case Format::D32_Float: return GL_DEPTH_COMPONENT32F;
      default: return 0;
      }
    }

    // The mips flag picks between two forms of the same filter, one that chooses among levels and
    // one that reads the base level alone. Anisotropic has no case of its own and gets the
    // trilinear default; MakeSampler adds the anisotropy on top.
    GLenum MinFilter(Filter filter, bool mips)
    {
      switch (filter)
      {
      case Filter::MinMagMipPoint: return mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
      case Filter::MinMagLinearMipPoint: return mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
      default: return mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
      }
    }

    GLenum Address(AddressMode mode)
    {
      switch (mode)
      {
      case AddressMode::Wrap: return GL_REPEAT;
      case AddressMode::Mirror: return GL_MIRRORED_REPEAT;
      case AddressMode::Border: return GL_CLAMP_TO_BORDER;
      default: return GL_CLAMP_TO_EDGE;
      }
    }

    // Builds one GL sampler from the description. CreateSamplerState calls it twice, as the
    // minifying filter is the only setting that depends on whether mips are read.
    GLuint MakeSampler(const SamplerDesc &desc, bool mips)
    {
      GLuint id = 0;
      glGenSamplers(1, &id);
      glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter(desc.filter, mips)));
      // GL's magnifying filter knows no mip modes, so only point or linear is left to choose.
      glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, desc.filter == Filter::MinMagMipPoint ? GL_NEAREST : GL_LINEAR);
      glSamplerParameteri(id, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(desc.addressU)));
      glSamplerParameteri(id, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(desc.addressV)));
      glSamplerParameteri(id, GL_TEXTURE_WRAP_R, static_cast<GLint>(Address(desc.addressW)));
      glSamplerParameterf(id, GL_TEXTURE_LOD_BIAS, desc.mipLodBias);
      glSamplerParameterf(id, GL_TEXTURE_MIN_LOD, desc.minLod);
      glSamplerParameterf(id, GL_TEXTURE_MAX_LOD, desc.maxLod);
      if (desc.filter == Filter::Anisotropic && desc.maxAnisotropy > 1)
        glSamplerParameterf(id, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */, static_cast<float>(desc.maxAnisotropy));
      // An error left pending here would be picked up by the next glGetError in CreateBuffer or
      // CreateTexture2D, which would then reject an object that was made correctly.
      glGetError();  // anisotropy is optional on 3.3; its absence is not a failure
      return id;
    }
  }

  void SetGpuMessageHandler(GpuMessageHandler handler) { s_handler = handler; }

  // Text beyond 1023 characters is cut off. The handler gets a pointer to this function's stack,
  // so it must copy the message if it wants to keep it after returning.
  void GpuReport(const char *format, ...)
  {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (s_handler)
      s_handler(line);
    else
      std::fprintf(stderr, "%s\n", line);
  }

  void SetGpuWarningHandler(GpuMessageHandler handler) { s_warningHandler = handler; }

  // Works as GpuReport does, with the same length limit and message lifetime, but goes to the
  // warning handler, so that callers can tell failures from notices.
  void GpuWarn(const char *format, ...)
  {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (s_warningHandler)
      s_warningHandler(line);
    else
      std::fprintf(stderr, "%s\n", line);
  }

  // SDL reads these attributes when a window or context is created, so a call has no effect on
  // those that already exist.
  void PrepareGpuAttributes()
  {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  }

  namespace GpuInternal
  {
    bool ContextAlive() { return s_contextAlive; }
    void SetContextAlive(bool alive) { s_contextAlive = alive; }

    // Drops every program linked with this shader. GL may hand a deleted shader's id out again,
    // and a stale entry would then match the new shader. Vertex and pixel shaders draw their ids
    // from one GL name space, so both halves of the key are compared: with (3,5), (3,6) and (4,5)
    // stored, forgetting 3 leaves (4,5).
    void ForgetShader(uint32_t shader)
    {
      for (auto it = s_programs.begin(); it != s_programs.end();)
      {
        if (it->first.first == shader || it->first.second == shader)
        {
          glDeleteProgram(it->second);
          // erase returns the next entry; the erased iterator may not be advanced, which is why
          // the loop header has no increment.
          it = s_programs.erase(it);
        }
        else
          ++it;
      }
    }

    // 0 means the pair has not been linked yet, as GL never gives a program the id 0.
    uint32_t FindProgram(uint32_t vertexShader, uint32_t pixelShader)
    {
      auto it = s_programs.find({vertexShader, pixelShader});
      return it == s_programs.end() ? 0 : it->second;
    }

    // The map owns the program from here on; the caller must not delete it.
    void StoreProgram(uint32_t vertexShader, uint32_t pixelShader, uint32_t program)
    {
      s_programs[{vertexShader, pixelShader}] = program;
    }

    // Needs the GL context to be current, so the device's destructor calls it before deleting the
    // context.
    void DeleteAllPrograms()
    {
      for (auto &entry : s_programs)
        glDeleteProgram(entry.second);
      s_programs.clear();
    }

    // Finds out whether 4-byte texels are all opaque, and whether they are all opaque white. Null
    // texels or an empty size give the default facts. Each row is read for width * 4 bytes only,
    // so padding between rows does not count.
    TexelFacts ReadTexelFacts(const void *texels, uint32_t width, uint32_t height, uint32_t rowPitch)
    {
      TexelFacts facts;
      if (!texels || width == 0 || height == 0)
        return facts;
      // A pitch of 0 means tightly packed rows: a width of 3 gives 12 bytes. The size_t type keeps
      // y * pitch from wrapping at 32 bits on 64-bit builds.
      const size_t pitch = rowPitch ? rowPitch : static_cast<size_t>(width) * 4;
      bool opaque = true, white = true;
      // The scan ends after the first row with a texel that is not opaque, since that settles both
      // answers.
      for (uint32_t y = 0; y < height && opaque; ++y)
      {
        const uint8_t *row = static_cast<const uint8_t *>(texels) + y * pitch;
        for (uint32_t x = 0; x < width; ++x)
        {
          const uint8_t *t = row + x * 4;
          opaque = opaque && t[3] == 255;
          white = white && t[0] == 255 && t[1] == 255 && t[2] == 255;
        }
      }
      facts.opaque = opaque;
      // After an early end, white has not been tested on the remaining rows and may still be true,
      // so it only counts together with opaque.
      facts.white = opaque && white;
      return facts;
    }

    // Returns the id of a compiled shader, or 0 after a report. Any kind other than
    // GL_VERTEX_SHADER gets the pixel preamble.
    uint32_t CompileShader(uint32_t kind, const void *code, size_t size)
    {
      if (!code || size == 0)
      {
        GpuReport("gpu: empty shader text");
        return 0;
      }
      // The text comes with a size and need not end in a null, while glShaderSource below is given
      // no lengths and reads up to one; the string copy supplies it.
      std::string body(static_cast<const char *>(code), size);
      // A leading version line of the file's own would clash with the preamble's.
      if (body.rfind("#version", 0) == 0)
      {
        size_t end = body.find('\n');
        // The version line is turned into a comment rather than removed, so the line numbers in
        // compile errors still match the file. Without a line break the text is nothing but the
        // version line, and nothing remains.
        body = end == std::string::npos ? std::string() : "//" + body;
      }
      const char *sources[2] = {kind == GL_VERTEX_SHADER ? s_vertexPreamble : s_pixelPreamble, body.c_str()};
      GLuint id = glCreateShader(kind);
      glShaderSource(id, 2, sources, nullptr);
      glCompileShader(id);
      GLint ok = GL_FALSE;
      glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
      if (!ok)
      {
        // Zeroed so that the report prints an empty string if GL writes no log.
        char log[1024] = {};
        glGetShaderInfoLog(id, sizeof(log), nullptr, log);
        GpuReport("gpu: %s shader does not compile: %s", kind == GL_VERTEX_SHADER ? "vertex" : "pixel", log);
        glDeleteShader(id);
        return 0;
      }
      return id;
    }
  }

  // Fixed attribute locations: POSITION 0, COLOR 1, TEXCOORD0 to TEXCOORD7 at 2 to 9, so TEXCOORD3
  // gives 5. Names are compared case-sensitively, and -1 makes CreateInputLayout refuse the
  // element.
  int InputLocation(const char *semanticName, uint32_t semanticIndex)
  {
    if (std::strcmp(semanticName, "POSITION") == 0 && semanticIndex == 0)
      return 0;
    if (std::strcmp(semanticName, "COLOR") == 0 && semanticIndex == 0)
      return 1;
    if (std::strcmp(semanticName, "TEXCOORD") == 0 && semanticIndex < 8)
      return 2 + static_cast<int>(semanticIndex);
    return -1;
  }

  // Bytes per element. Formats not listed give 0, D32_Float among them, so check the result before
  // dividing by it.
  uint32_t FormatSize(Format format)
  {
    switch (format)
    {
    case Format::R32G32B32A32_Float: return 16;
    case Format::R32G32B32_Float: return 12;
    case Format::R32G32_Float: return 8;
    case Format::R8G8B8A8_UNorm: return 4;
    case Format::R32_UInt: return 4;
    case Format::R16_UInt: return 2;
    default: return 0;
    }
  }

  bool CreateDeviceAndSwapChain(void *nativeWindow, const SwapChainDesc &desc, std::unique_ptr<GpuDevice> &device,
                                std::unique_ptr<GpuDeviceContext> &context, std::unique_ptr<GpuSwapChain> &swapChain)
  {
    // If the caller passes in the live device, this destroys it and clears s_contextAlive, so the
    // check below lets a new one be made through the same pointer. It also leaves the outputs null
    // on each failure path.
    device.reset();
    context.reset();
    swapChain.reset();
    if (!nativeWindow)
    {
      GpuReport("gpu: no window to draw in");
      return false;
    }
    if (s_contextAlive)
    {
      GpuReport("gpu: a device already exists");
      return false;
    }
    auto *window = static_cast<SDL_Window *>(nativeWindow);
    PrepareGpuAttributes();
    // SDL also makes the new context current on this thread, which the GL calls below rely on.
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl)
    {
      GpuReport("gpu: cannot create an OpenGL 3.3 core context: %s", SDL_GetError());
      return false;
    }
    s_contextAlive = true;

    // The objects are built in locals and moved to the outputs only once everything has succeeded,
    // so a caller never sees a half-made set.
    std::unique_ptr<GpuDevice> newDevice(new GpuDevice());
    newDevice->m_glContext = gl;
    std::unique_ptr<GpuDeviceContext> newContext(new GpuDeviceContext());
    GpuInternal::SetLiveContext(newContext.get());
    glGenVertexArrays(1, &newContext->m_vertexArray);
    // A core profile context refuses to draw without a vertex array bound.
    glBindVertexArray(newContext->m_vertexArray);
    glGenFramebuffers(1, &newContext->m_readFramebuffer);
    // GL starts with rows aligned to 4 bytes, where a 3-byte row would be taken as 4 bytes long.
    // With 1, rows follow each other without padding. The setting holds for the whole context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    std::unique_ptr<GpuSwapChain> newSwapChain(new GpuSwapChain());
    newSwapChain->m_window = window;
    newSwapChain->m_desc = desc;
    // If either dimension is 0, both are taken from the window, and the given one is dropped. The
    // minimum of 1 keeps a window without area from asking for an empty back buffer.
    if (desc.width == 0 || desc.height == 0)
    {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      newSwapChain->m_desc.width = static_cast<uint32_t>(w > 0 ? w : 1);
      newSwapChain->m_desc.height = static_cast<uint32_t>(h > 0 ? h : 1);
    }
    newSwapChain->m_fullscreen = !desc.windowed;
    if (!newSwapChain->MakeBackBuffer())
    {
      // The device goes last, because its destructor deletes the GL context in which the other two
      // have their objects.
      newSwapChain.reset();
      newContext.reset();
      newDevice.reset();
      return false;
    }
    device = std::move(newDevice);
    context = std::move(newContext);
    swapChain = std::move(newSwapChain);
    return true;
  }

  GpuDevice::~GpuDevice()
  {
    if (m_glContext)
    {
      // The programs must go while the context still exists; glDeleteProgram needs a current one.
      GpuInternal::DeleteAllPrograms();
      s_contextAlive = false;
      SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_glContext));
    }
  }

  // Makes the GL storage and, for a dynamic buffer, a copy of the contents in memory. All failures
  // give null.
  std::unique_ptr<GpuBuffer> GpuDevice::CreateBuffer(const BufferDesc &desc, const void *initialData)
  {
    if (desc.byteWidth == 0)
    {
      GpuReport("gpu: a buffer of 0 bytes cannot be made");
      return nullptr;
    }
    if (desc.usage == Usage::Immutable && !initialData)
    {
      GpuReport("gpu: an immutable buffer needs its contents");
      return nullptr;
    }
    std::unique_ptr<GpuBuffer> buffer(new GpuBuffer());
    buffer->m_desc = desc;
    GLenum hint = desc.usage == Usage::Dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // A small buffer is orphaned at each write, a cheap allocation. A large
    // one (a sprite batch's vertices) is written once or twice a frame: two
    // stores written in turn are each idle by the time they are written again.
    constexpr uint32_t kLargeBytes = 64 * 1024;
    constexpr size_t kLargeStores = 2;
    // A dynamic buffer of 65536 bytes gets two stores, one of 65535 bytes a single store, and
    // other usages always one.
    buffer->m_stores.resize(desc.usage == Usage::Dynamic && desc.byteWidth >= kLargeBytes ? kLargeStores : 1);
    glGenBuffers(static_cast<GLsizei>(buffer->m_stores.size()), buffer->m_stores.data());
    for (uint32_t store : buffer->m_stores)
    {
      // This binding point takes no part in drawing, so filling a store leaves the vertex and
      // index buffers of the bound vertex array alone. Each store gets the same initial contents.
      glBindBuffer(GL_COPY_WRITE_BUFFER, store);
      glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, initialData, hint);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    buffer->m_id = buffer->m_stores[0];
    // An empty m_stores marks a buffer with one store, known by m_id alone; otherwise m_id names
    // the one of the stores in current use, at first the first.
    if (buffer->m_stores.size() == 1)
      buffer->m_stores.clear();
    if (desc.usage == Usage::Dynamic)
    {
      // Same size as the buffer, and zeros where no contents were given.
      buffer->m_shadow.assign(desc.byteWidth, 0);
      if (initialData)
        std::memcpy(buffer->m_shadow.data(), initialData, desc.byteWidth);
    }
    // This also sees an error left by an earlier GL call, so code that expects one, as MakeSampler
    // does, has to clear it itself.
    if (glGetError() != GL_NO_ERROR)
    {
      GpuReport("gpu: cannot make a buffer of %u bytes", desc.byteWidth);
      return nullptr;
    }
    return buffer;
  }

  uint32_t GpuDevice::MaxTextureSize() const
  {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // If the query gives nothing the limit is 0, and CreateTexture2D then refuses every size.
    return maxSize > 0 ? static_cast<uint32_t>(maxSize) : 0;
  }

  // Checks the description, allocates the levels and, for byte textures with contents, records
  // what ReadTexelFacts finds in them.
  std::unique_ptr<GpuTexture2D> GpuDevice::CreateTexture2D(const Texture2DDesc &desc, const SubresourceData *initialData)
  {
    GLenum internal = TextureInternalFormat(desc.format);
    const uint32_t maxSize = MaxTextureSize();
    if (!internal || desc.width == 0 || desc.height == 0 || desc.width > maxSize || desc.height > maxSize ||
        desc.mipLevels == 0)
    {
      GpuReport("gpu: cannot make a %ux%u texture of format %u", desc.width, desc.height,
                static_cast<unsigned>(desc.format));
      return nullptr;
    }
    std::unique_ptr<GpuTexture2D> texture(new GpuTexture2D());
    texture->m_desc = desc;
    glGenTextures(1, &texture->m_id);
    glBindTexture(GL_TEXTURE_2D, texture->m_id);
    // The levels that exist are the only ones sampled, so a mip filter never
    // reads a missing level as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // mipLevels is at least 1 after the check above, so the subtraction cannot wrap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.mipLevels - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, desc.mipLevels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (desc.format == Format::D32_Float)
    {
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(desc.width),
                   static_cast<GLsizei>(desc.height), 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    }
    else
    {
      GLenum type = desc.format == Format::R8G8B8A8_UNorm ? GL_UNSIGNED_BYTE : GL_FLOAT;
      uint32_t w = desc.width, h = desc.height;
      for (uint32_t level = 0; level < desc.mipLevels; ++level)
      {
        // Only level 0 takes the caller's pixels; the smaller levels are allocated empty and
        // filled by glGenerateMipmap below. Each side is halved, rounded down and kept at 1 or
        // more: 5x3, 2x1, 1x1.
        const void *pixels = level == 0 && initialData ? initialData->data : nullptr;
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(internal), static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, GL_RGBA, type, pixels);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
      }
      if (desc.mipLevels > 1 && initialData)
        glGenerateMipmap(GL_TEXTURE_2D);
      // ReadTexelFacts reads four bytes a texel, so float textures keep the default facts.
      if (initialData && type == GL_UNSIGNED_BYTE)
        *texture->m_facts = GpuInternal::ReadTexelFacts(initialData->data, desc.width, desc.height,
                                                        initialData->rowPitch);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR)
    {
      GpuReport("gpu: cannot make a %ux%u texture", desc.width, desc.height);
      return nullptr;
    }
    return texture;
  }

  // Makes a view that refers to the texture's GL id and owns no new GL object. The window's own
  // back buffer is refused, since it cannot be sampled.
  std::unique_ptr<GpuShaderResourceView> GpuDevice::CreateShaderResourceView(const GpuTexture2D *texture)
  {
    if (!texture || !(texture->m_desc.bindFlags & BindShaderResource) || texture->m_desc.format == Format::D32_Float ||
        texture->m_window)
    {
      GpuReport("gpu: the texture cannot be read by shaders");
      return nullptr;
    }
    std::unique_ptr<GpuShaderResourceView> view(new GpuShaderResourceView());
    view->m_texture = texture->m_id;
    view->m_width = texture->m_desc.width;
    view->m_height = texture->m_desc.height;
    view->m_mipLevels = texture->m_desc.mipLevels;
    // The view shares the facts with the texture, so when CreateRenderTargetView resets them,
    // views made earlier see the change too.
    view->m_facts = texture->m_facts;
    return view;
  }

  // Making the view already counts as drawing into the texture, whether or not a draw follows.
  std::unique_ptr<GpuRenderTargetView> GpuDevice::CreateRenderTargetView(const GpuTexture2D *texture)
  {
    if (!texture || !(texture->m_desc.bindFlags & BindRenderTarget) || texture->m_desc.format == Format::D32_Float)
    {
      GpuReport("gpu: the texture cannot be a render target");
      return nullptr;
    }
    // Drawn into, its texels are no longer the ones it was given.
    *texture->m_facts = TexelFacts{};
    const_cast<GpuTexture2D *>(texture)->m_drawnInto = true;
    std::unique_ptr<GpuRenderTargetView> view(new GpuRenderTargetView());
    view->m_texture = texture->m_id;
    view->m_width = texture->m_desc.width;
    view->m_height = texture->m_desc.height;
    // The window's back buffer is drawn through GL's default framebuffer, so the view needs none
    // of its own.
    if (texture->m_window)
    {
      view->m_window = true;
      return view;
    }
    // The framebuffer bound for drawing is saved and put back, so that making a view in the middle
    // of a frame does not redirect the draws that follow.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &view->m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view->m_framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->m_id, 0);
    GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
      GpuReport("gpu: render target incomplete (0x%x)", status);
      return nullptr;
    }
    return view;
  }

  // Gives the depth texture a framebuffer of its own with no colour attached. The draw binding is
  // saved and restored as for render targets.
  std::unique_ptr<GpuDepthStencilView> GpuDevice::CreateDepthStencilView(const GpuTexture2D *texture)
  {
    if (!texture || texture->m_desc.format != Format::D32_Float || !(texture->m_desc.bindFlags & BindDepthStencil))
    {
      GpuReport("gpu: the texture cannot be a depth buffer");
      return nullptr;
    }
    std::unique_ptr<GpuDepthStencilView> view(new GpuDepthStencilView());
    view->m_texture = texture->m_id;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &view->m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view->m_framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture->m_id, 0);
    // The draw buffer belongs to the framebuffer bound here, so turning colour off does not affect
    // other targets.
    glDrawBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
      GpuReport("gpu: depth buffer incomplete (0x%x)", status);
      return nullptr;
    }
    return view;
  }

  // CompileShader has already reported the reason when the id is 0, so null is returned without a
  // second message.
  std::unique_ptr<GpuVertexShader> GpuDevice::CreateVertexShader(const void *code, size_t size)
  {
    GLuint id = GpuInternal::CompileShader(GL_VERTEX_SHADER, code, size);
    if (!id)
      return nullptr;
    std::unique_ptr<GpuVertexShader> shader(new GpuVertexShader());
    shader->m_id = id;
    return shader;
  }

  std::unique_ptr<GpuPixelShader> GpuDevice::CreatePixelShader(const void *code, size_t size)
  {
    GLuint id = GpuInternal::CompileShader(GL_FRAGMENT_SHADER, code, size);
    if (!id)
      return nullptr;
    std::unique_ptr<GpuPixelShader> shader(new GpuPixelShader());
    shader->m_id = id;
    return shader;
  }

  // Translates each element into an attribute location and a float count. One unusable element
  // rejects the whole layout. The shader text is optional: without it the name check is skipped.
  std::unique_ptr<GpuInputLayout> GpuDevice::CreateInputLayout(const InputElementDesc *elements, uint32_t count,
                                                                const void *vertexShaderCode, size_t size)
  {
    std::string text = vertexShaderCode ? std::string(static_cast<const char *>(vertexShaderCode), size) : "";
    std::unique_ptr<GpuInputLayout> layout(new GpuInputLayout());
    for (uint32_t i = 0; i < count; ++i)
    {
      const InputElementDesc &element = elements[i];
      int location = InputLocation(element.semanticName, element.semanticIndex);
      // Stays 0 for anything but two to four floats, which the check below rejects; that is why
      // GL_FLOAT can be stored for each element.
      int components = 0;
      switch (element.format)
      {
      case Format::R32G32_Float: components = 2; break;
      case Format::R32G32B32_Float: components = 3; break;
      case Format::R32G32B32A32_Float: components = 4; break;
      default: break;
      }
      if (location < 0 || components == 0)
      {
        GpuReport("gpu: input element %s%u cannot be laid out", element.semanticName, element.semanticIndex);
        return nullptr;
      }
      // The shader must take the input the layout feeds, as the bytecode check does.
      std::string name = element.semanticIndex == 0 && std::strcmp(element.semanticName, "TEXCOORD") != 0
                           ? element.semanticName
                           : std::string(element.semanticName) + std::to_string(element.semanticIndex);
      if (!text.empty() && text.find(name) == std::string::npos)
      {
        GpuReport("gpu: the vertex shader has no input %s", name.c_str());
        return nullptr;
      }
      layout->m_elements.push_back({location, components, GL_FLOAT, element.alignedByteOffset});
    }
    return layout;
  }

  // GL 3.3 has no blend object, so the state is just the stored description, and making it changes
  // nothing in GL. The rasterizer and depth states below work the same way.
  std::unique_ptr<GpuBlendState> GpuDevice::CreateBlendState(const BlendDesc &desc)
  {
    std::unique_ptr<GpuBlendState> state(new GpuBlendState());
    state->m_desc = desc;
    return state;
  }

  // Makes two GL samplers from one description, m_id with mip filtering and m_noMipId without,
  // since a GL sampler fixes that choice in its minifying filter.
  std::unique_ptr<GpuSamplerState> GpuDevice::CreateSamplerState(const SamplerDesc &desc)
  {
    std::unique_ptr<GpuSamplerState> state(new GpuSamplerState());
    state->m_desc = desc;
    state->m_id = MakeSampler(desc, true);
    state->m_noMipId = MakeSampler(desc, false);
    return state;
  }

  std::unique_ptr<GpuRasterizerState> GpuDevice::CreateRasterizerState(const RasterizerDesc &desc)
  {
    std::unique_ptr<GpuRasterizerState> state(new GpuRasterizerState());
    state->m_desc = desc;
    return state;
  }

  std::unique_ptr<GpuDepthStencilState> GpuDevice::CreateDepthStencilState(const DepthStencilDesc &desc)
  {
    std::unique_ptr<GpuDepthStencilState> state(new GpuDepthStencilState());
    state->m_desc = desc;
    return state;
  }
}
