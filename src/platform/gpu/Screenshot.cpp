/*
 * Turns a requested path into a PNG of the window through a one-shot present hook.
 * RequestScreenshot stores the path and installs Capture, which GpuSwapChain::Present calls before
 * swapping. Capture takes the path, unhooks itself, reads the pixels and writes them out, leaving
 * the outcome for the query functions.
 */
#include "platform/gpu/Screenshot.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuGl.h"
#include "platform/toolkit/TextureLoader.h"

namespace Platform
{
  namespace
  {
    std::string s_pending;
    // Keeps the previous result while a request waits; Capture clears it.
    std::string s_last;
    int s_written = 0;

    void Capture(int width, int height)
    {
      if (s_pending.empty())
        return;
      // Emptying the request before anything can fail means a failed capture is not retried on the
      // next frame.
      std::string path;
      path.swap(s_pending);
      s_last.clear();
      SetPresentCapture(nullptr);
      if (width <= 0 || height <= 0)
        return;
      const size_t row = static_cast<size_t>(width) * 4;
      std::vector<uint8_t> pixels(row * static_cast<size_t>(height));
      GLint readBinding = 0;
      glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
      if (glGetError() != GL_NO_ERROR)
      {
        GpuReport("screenshot: the window's picture could not be read for %s", path.c_str());
        return;
      }
      // GL's rows run bottom-up; the file's top-down. The window has no use
      // for alpha, which may hold anything: the picture is stored opaque.
      std::vector<uint8_t> flipped(pixels.size());
      // With height 3, output row 0 comes from GL row 2.
      for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
      // Alpha is every fourth byte, starting at 3: 3, 7, 11.
      for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
      if (!WritePng(path.c_str(), flipped.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
      {
        GpuReport("screenshot: %s could not be written", path.c_str());
        return;
      }
      s_last = path;
      ++s_written;
    }
  }

  void RequestScreenshot(const std::string &path)
  {
    // An empty path cancels a waiting request and removes the hook.
    s_pending = path;
    SetPresentCapture(path.empty() ? nullptr : &Capture);
  }

  bool ScreenshotPending() { return !s_pending.empty(); }
  const std::string &LastScreenshot() { return s_last; }
  int ScreenshotsWritten() { return s_written; }
}
