#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuDevice.h"

namespace Platform
{
  enum TextureLoaderFlags : uint32_t
  {
    TextureLoaderDefault = 0,
    TextureLoaderPremultiplyAlpha = 1,  // multiply colour by alpha while loading
  };

  // Why an image did not become a texture. Either the bytes are at fault
  // (no picture the decoder reads, or one wider or taller than the device
  // makes), and will be until they change; or the device could not make a
  // texture it makes otherwise, which may pass.
  struct TextureLoadFailure
  {
    std::string m_why;
    bool m_device = false;
  };

  // Decodes an image (PNG, JPEG and the other formats stb_image reads) held
  // in memory to an R8G8B8A8 texture of one level, top row first. bindFlags
  // are added to BindShaderResource. False when it cannot be decoded or
  // made; the outputs are then null. Why goes to `failure` when one is given,
  // for a caller that logs it under a count of its own, else it is reported.
  // The bytes are read by the caller, through the one open every content
  // file takes.
  bool CreateTextureFromMemory(GpuDevice *device, const uint8_t *data, size_t size,
                               std::unique_ptr<GpuTexture2D> &texture, std::unique_ptr<GpuShaderResourceView> &view,
                               uint32_t bindFlags = 0, uint32_t loaderFlags = TextureLoaderDefault,
                               TextureLoadFailure *failure = nullptr);

  // How many images have been given to the decoder since the start: what a
  // failed picture costs is one decode, and tests and benchmarks count them.
  uint64_t ImagesDecoded();

  // Decoding alone, for tools and tests: RGBA rows, top first.
  bool DecodeImage(const uint8_t *data, size_t size, std::vector<uint8_t> &rgba, uint32_t &width, uint32_t &height);
  // Writes RGBA rows (top first) as a PNG. False when any write fails (a
  // full disk): the name is then left as it was, never an empty file.
  bool WritePng(const char *path, const uint8_t *rgba, uint32_t width, uint32_t height);
}
