#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file/FileIdentity.h"
#include "platform/gpu/GpuDevice.h"

namespace DirectVantor
{
  class RenderContext;

  // Why a texture's own file did not load: nothing has its name (it may
  // still appear), or the file is there and cannot be used, with the
  // reader's or the decoder's line and what the file was when it was opened,
  // or the graphics device could not make the texture of a good file (it
  // may make it at the next try). The caller logs it under its count.
  struct TextureFailure
  {
    bool m_missing = false;
    bool m_device = false;
    std::string m_reason;
    Platform::FileIdentity m_identity;

    // Whether the file itself is at fault: it was there and opened, and it
    // will fail the same way until it changes.
    bool OfTheFile() const { return !m_missing && !m_device && m_identity.m_exists; }
  };

  // One loaded image, pre-multiplied on the GPU right after loading.
  class Texture
  {
  public:
    explicit Texture(std::string path) : m_path(std::move(path)) {}

    // Loads the stored path, falling back to "content\Default.png"; an empty
    // path (a name refused before it became one) opens nothing. True when
    // the texture can be drawn; false (logged) when neither image loads. The
    // fallback is one image the context shares among every texture whose
    // own file fails, so a thousand missing names cost one image. That the
    // file failed is for the caller to report (IsOwnImage): it knows which
    // file named it and how often to say so.
    bool Load(RenderContext &context);
    bool Reload(RenderContext &context);
    void Release();
    // Whether the requested file itself was loaded (not the fallback).
    bool IsOwnImage() const { return m_ownImage; }
    // Why the last load did not take the requested file.
    const TextureFailure &Failure() const { return m_failure; }

    // Shared: a texture drawing the fallback holds the context's one image.
    std::shared_ptr<Platform::GpuTexture2D> m_texture;
    std::shared_ptr<Platform::GpuRenderTargetView> m_renderTargetView;
    std::shared_ptr<Platform::GpuShaderResourceView> m_shaderResourceView;
    std::string m_path;
    uint32_t m_width = 0;
    uint32_t m_height = 0;

  private:
    friend class RenderContext;
    // Loads one file, without the fallback; false, saying why in `failure`,
    // when it cannot be read or decoded. It writes no line itself.
    bool LoadFile(RenderContext &context, const std::string &path, TextureFailure &failure);
    // Draws `image` in this texture's place (its own file failed).
    void Share(const Texture &image);

    bool m_ownImage = false;
    TextureFailure m_failure;
  };
}
