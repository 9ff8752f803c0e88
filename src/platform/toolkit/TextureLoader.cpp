/*
 * Turns encoded pictures held in memory into GPU textures, and RGBA pixels into PNG files.
 * CreateTextureFromMemory clears its outputs, has DecodeImage unpack the bytes to four channels a
 * pixel, checks the size against the device and lets Upload make the texture and its view.
 * Whichever step stops it, the reason ends up in one failure record that is handed back or
 * reported. WritePng goes the other way, collecting the encoder's output in memory before it
 * touches the disk. The only state kept between calls is a count of decodes.
 */
#include "platform/toolkit/TextureLoader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file/TemporaryFile.h"

// The codecs read and write memory only: every file is opened by the
// program's own routes, so the codecs' own file functions are left out.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace Platform
{
  namespace
  {
    uint64_t s_imagesDecoded = 0;
  }

  uint64_t ImagesDecoded() { return s_imagesDecoded; }

  // The outputs are emptied before the checks, so a caller that ignores the result sees no pixels
  // and a size of 0x0, never those of an earlier picture.
  bool DecodeImage(const uint8_t *data, size_t size, std::vector<uint8_t> &rgba, uint32_t &width, uint32_t &height)
  {
    rgba.clear();
    width = height = 0;
    // The decoder takes its length as an int, so a size above 0x7FFFFFFF is refused before the
    // cast below could change it.
    if (!data || size == 0 || size > 0x7FFFFFFF)
      return false;
    int w = 0, h = 0, channels = 0;
    // Counted after the checks and before the decode: a broken picture counts, while input refused
    // above does not.
    ++s_imagesDecoded;
    // The last argument asks for four channels whatever the file holds; `channels` receives the
    // file's own number and is not used.
    stbi_uc *pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels)
      return false;
    // The cast comes first so that the whole product is worked out in size_t rather than int. A
    // 2x3 picture gives 24 bytes.
    rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
  }

  namespace
  {
    // The encoder's output callback: `context` is the vector that WritePng passes, and each piece
    // is added at its end.
    void AppendBytes(void *context, void *data, int size)
    {
      auto *bytes = static_cast<std::vector<uint8_t> *>(context);
      const auto *from = static_cast<const uint8_t *>(data);
      bytes->insert(bytes->end(), from, from + size);
    }
  }

  bool WritePng(const char *path, const uint8_t *rgba, uint32_t width, uint32_t height)
  {
    // The encoder's own file writer ignores failed writes and a failed close
    // (a full disk): encode in memory, write a temporary, check every step,
    // and only then put it in place, so a failure never leaves an empty or
    // cut-off picture under the name.
    if (!path || !*path || !rgba || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF)
      return false;
    std::vector<uint8_t> bytes;
    if (!stbi_write_png_to_func(&AppendBytes, &bytes, static_cast<int>(width), static_cast<int>(height), 4, rgba,
                                static_cast<int>(width * 4)) ||
        bytes.empty())
      return false;
    // The temporary lies beside the target, so the rename stays within one directory and need not
    // move data between file systems.
    const std::string temporary = std::string(path) + ".tmp";
    std::string why;
    std::FILE *file = CreateTemporaryFile(temporary, why);
    if (!file)
      return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // In these three lines the call stands before `&& written`, so it runs even after an earlier
    // failure. The file is thus closed in every case, which must happen before the rename or the
    // removal.
    written = std::fflush(file) == 0 && written;
    written = std::ferror(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path) != 0)
    {
      std::remove(temporary.c_str());
      return false;
    }
    return true;
  }

  namespace
  {
    // The decoder's reason may be null; a log line never gets a null text.
    const char *FailureReason()
    {
      const char *reason = stbi_failure_reason();
      return reason ? reason : "unknown reason";
    }

    // Expects `view` to be null on entry: it is assigned only when the texture was made, and the
    // test below reads it to judge both steps. Premultiplying changes the caller's pixels in
    // place.
    bool Upload(GpuDevice *device, std::vector<uint8_t> &rgba, uint32_t width, uint32_t height,
                std::unique_ptr<GpuTexture2D> &texture, std::unique_ptr<GpuShaderResourceView> &view,
                uint32_t bindFlags, uint32_t loaderFlags)
    {
      if (loaderFlags & TextureLoaderPremultiplyAlpha)
      {
        // Adding 127 before dividing by 255 rounds to the nearest value: colour 3 at alpha 128
        // gives (384 + 127) / 255 = 2, where plain division would give 1. Alpha itself is left
        // alone, and at alpha 255 colours stay as they are.
        for (size_t i = 0; i < rgba.size(); i += 4)
          for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * rgba[i + 3] + 127) / 255);
      }
      Texture2DDesc desc;
      desc.width = width;
      desc.height = height;
      desc.format = Format::R8G8B8A8_UNorm;
      desc.bindFlags = BindShaderResource | bindFlags;
      SubresourceData initial{rgba.data(), width * 4};
      texture = device->CreateTexture2D(desc, &initial);
      if (texture)
        view = device->CreateShaderResourceView(texture.get());
      // A texture without a view is dropped too, so the caller gets both or neither.
      if (!view)
      {
        texture.reset();
        return false;
      }
      return true;
    }
  }

  bool CreateTextureFromMemory(GpuDevice *device, const uint8_t *data, size_t size,
                               std::unique_ptr<GpuTexture2D> &texture, std::unique_ptr<GpuShaderResourceView> &view,
                               uint32_t bindFlags, uint32_t loaderFlags, TextureLoadFailure *failure)
  {
    texture.reset();
    view.reset();
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    TextureLoadFailure why;
    const uint32_t largest = device ? device->MaxTextureSize() : 0;
    // An empty file is named here because DecodeImage turns it away before the decoder runs, so
    // the decoder has no reason of its own to give for it.
    if (!DecodeImage(data, size, rgba, width, height))
      why.m_why = std::string("cannot decode image: ") + (size == 0 ? "the file is empty" : FailureReason());
    else if (device && (width > largest || height > largest))
      why.m_why = "is a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                  ", larger than the graphics device makes (" + std::to_string(largest) + " pixels a side at most)";
    else if (!Upload(device, rgba, width, height, texture, view, bindFlags, loaderFlags))
    {
      why.m_why = "cannot be made a texture: the graphics device failed to make one of " + std::to_string(width) +
                  "x" + std::to_string(height) + "; it is tried again when next asked for";
      // Only this branch sets the flag. The failures above come from the picture itself and would
      // return with the same bytes and device.
      why.m_device = true;
    }
    else
      return true;
    // `failure` is written only when the load fails; after a success it still holds whatever the
    // caller had in it.
    if (failure)
      *failure = why;
    else
      GpuReport("texture loader: %s", why.m_why.c_str());
    return false;
  }
}
