/*
 * Loads a pair of shader files, makes the shaders and gives derived effects the means to create
 * and fill constant buffers. The constructor here sets m_valid from the two shaders alone. A
 * derived constructor then adds its buffers and its input layout, which needs the bytes kept in
 * m_vertexCode.
 */
#include "renderer/Effects/Effect.h"

#include <cstring>

#include "engine/debug/Assert.h"
#include "engine/debug/ContentFile.h"
#include "engine/debug/TraceLog.h"

namespace DirectVantor
{
  namespace
  {
    bool ReadWhole(const char *file, std::vector<uint8_t> &out, int line)
    {
      // A folder, an unreadable or an oversized file is logged by the check;
      // the effect then draws nothing.
      Framework::ContentFileState state =
          Framework::ReadContentFile(file ? file : "", "shader", out, Framework::SHADER_FILE_LIMIT);
      if (state == Framework::ContentFileState::Missing)
        Framework::AssertPrint("!s_stream.good()", "VantorGraphics/Effects/Effect", line, "Failed to find %s", file);
      return state == Framework::ContentFileState::Readable;
    }
  }

  Effect::Effect(Platform::GpuDevice *device, const char *vertexShaderFile, const char *pixelShaderFile)
  {
    const bool haveVertex = ReadWhole(vertexShaderFile, m_vertexCode, 46);
    const bool havePixel = ReadWhole(pixelShaderFile, m_pixelCode, 60);
    if (haveVertex)
      m_vertexShader = device->CreateVertexShader(m_vertexCode.data(), m_vertexCode.size());
    if (havePixel)
      m_pixelShader = device->CreatePixelShader(m_pixelCode.data(), m_pixelCode.size());
    m_valid = m_vertexShader && m_pixelShader;
    // Logged just when both files were read, since ReadWhole has reported the other failures
    // already.
    if (haveVertex && havePixel && !m_valid)
      Framework::Trace(Framework::TRACE_ERROR, "Effect %s / %s does not compile", vertexShaderFile, pixelShaderFile);
  }

  Effect::~Effect() = default;

  std::unique_ptr<Platform::GpuBuffer> Effect::MakeConstants(Platform::GpuDevice *device, uint32_t bytes)
  {
    // Dynamic usage with CPU write access lets Write map the buffer. It starts without data, so a
    // Write has to come before the first draw that reads it.
    Platform::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = Platform::Usage::Dynamic;
    desc.bindFlags = Platform::BindConstantBuffer;
    desc.cpuWrite = true;
    return device->CreateBuffer(desc, nullptr);
  }

  void Effect::Write(Platform::GpuDeviceContext *context, Platform::GpuBuffer *buffer, const void *data, size_t bytes)
  {
    if (!buffer)
      return;
    // WriteDiscard drops the old contents, so callers pass the whole block, not just the changed
    // part. If mapping fails, nothing is written.
    if (void *mapped = context->Map(buffer, Platform::MapKind::WriteDiscard))
    {
      std::memcpy(mapped, data, bytes);
      context->Unmap(buffer);
    }
  }
}
