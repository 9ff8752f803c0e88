#pragma once

// Private to the gpu and toolkit modules: the GL entry points and the shared
// bookkeeping of the one GL context.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>

#include "platform/gpu/GpuResources.h"

namespace Platform
{
  namespace GpuInternal
  {
    // True while the context lives; resources freed after it is gone have
    // nothing left to delete.
    bool ContextAlive();
    void SetContextAlive(bool alive);

    // Linked programs are cached per shader pair; a destroyed shader drops its pairs.
    void ForgetShader(uint32_t shader);
    uint32_t FindProgram(uint32_t vertexShader, uint32_t pixelShader);
    void StoreProgram(uint32_t vertexShader, uint32_t pixelShader, uint32_t program);
    void DeleteAllPrograms();

    // A destroyed resource is unbound from the context, so no binding outlives
    // what it names.
    void ForgetBinding(const void *object);
    void SetLiveContext(class GpuDeviceContext *context);

    // What the RGBA8 texels of an image with the given row pitch (0: rows
    // packed) are known to be.
    TexelFacts ReadTexelFacts(const void *texels, uint32_t width, uint32_t height, uint32_t rowPitch);

    // Shader text wrapped with the module's preamble.
    uint32_t CompileShader(uint32_t kind, const void *code, size_t size);
  }
}
