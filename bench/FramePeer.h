// What the frame benchmarks hand to LÖVE and hold the frame against: one frame
// recorded from our renderer, written as the peer's frame file (bench/love)
// and drawn by LÖVE with the same work, and the cost of one plain full-screen
// pass (a clear, a textured write) in the same run, so a frame can be told as
// a count of such passes.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "LovePeer.h"
#include "platform/toolkit/CommonStates.h"
#include "platform/toolkit/SpriteBatch.h"
#include "renderer/Effects/PointLight.h"
#include "renderer/RenderContext.h"

namespace BenchPeer
{
  using Layers = std::vector<DirectVantor::RenderContext::RecordedLayer>;

  // One sprite as LÖVE draws it: the texel region's top-left corner, the
  // rotation and the scale of its two axes, from the quad's corners in pixels
  // of a 1920x1080 target. False for an empty region.
  inline bool WriteSprite(std::FILE *file, char kind, int texture, uint32_t tw, uint32_t th,
                          const Platform::SpriteBatch::QueuedSprite &s)
  {
    float px[4], py[4];
    int low = 0, acrossU = 0, acrossV = 0;
    for (int i = 0; i < 4; ++i)
    {
      px[i] = (s.clip[i][0] + 1.0f) * 0.5f * 1920.0f;
      py[i] = (1.0f - s.clip[i][1]) * 0.5f * 1080.0f;
    }
    auto u = [&](int i) { return s.texcoord[i][0]; };
    auto v = [&](int i) { return s.texcoord[i][1]; };
    for (int i = 1; i < 4; ++i)
      if (u(i) <= u(low) && v(i) <= v(low))
        low = i;
    for (int i = 0; i < 4; ++i)
    {
      if (i != low && v(i) == v(low) && u(i) > u(low))
        acrossU = i;
      if (i != low && u(i) == u(low) && v(i) > v(low))
        acrossV = i;
    }
    const float qw = (u(acrossU) - u(low)) * static_cast<float>(tw);
    const float qh = (v(acrossV) - v(low)) * static_cast<float>(th);
    if (!(qw > 0.0f) || !(qh > 0.0f) || acrossU == low || acrossV == low)
      return false;
    const float xx = px[acrossU] - px[low], xy = py[acrossU] - py[low];
    const float yx = px[acrossV] - px[low], yy = py[acrossV] - py[low];
    const float r = std::atan2(xy, xx);
    const float sx = std::sqrt(xx * xx + xy * xy) / qw;
    const float sy = (-std::sin(r) * yx + std::cos(r) * yy) / qh;
    std::fprintf(file, "%c %d %.3f %.3f %.5f %.5f %.5f %.2f %.2f %.2f %.2f %.4f %.4f %.4f %.4f\n", kind, texture,
                 px[low], py[low], r, sx, sy, u(low) * static_cast<float>(tw), v(low) * static_cast<float>(th), qw,
                 qh, s.color.x, s.color.y, s.color.z, s.color.w);
    return true;
  }

  // The frame file bench/love reads; the count of sprites written, or -1 when
  // the file cannot be written.
  inline int WriteFrame(const Layers &layers, const std::string &path)
  {
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (!file)
      return -1;
    std::map<const Platform::GpuShaderResourceView *, int> ids;
    for (const auto &layer : layers)
      for (const auto *list : {&layer.sprites, &layer.lightSprites, &layer.emissiveSprites})
        for (const auto &s : *list)
          if (ids.emplace(s.texture, static_cast<int>(ids.size())).second)
            std::fprintf(file, "texture %d %u %u\n", ids[s.texture], s.texture->GetWidth(), s.texture->GetHeight());
    int written = 0;
    for (const auto &layer : layers)
    {
      std::fprintf(file, "layer %d\n", layer.lit ? 1 : 0);
      const char kinds[3] = {'a', 'l', 'e'};
      int kind = 0;
      for (const auto *list : {&layer.sprites, &layer.lightSprites, &layer.emissiveSprites})
      {
        for (const auto &s : *list)
          written += WriteSprite(file, kinds[kind], ids[s.texture], s.texture->GetWidth(), s.texture->GetHeight(), s);
        ++kind;
      }
      for (size_t i = 0; i < layer.lights.size() && i < DirectVantor::PointLight::kMaxLights; ++i)
      {
        const DirectVantor::PointLightRecord &l = layer.lights[i];
        const float reach = DirectVantor::PointLightReach(l);
        if (reach == 0.0f)
          continue;
        // Our renderer sums the lights that reach far in one quad and adds
        // each of the others in a quad cut to its box.
        const bool wide = reach < 0.0f || 4.0f * reach * reach > 0.25f * 1920.0f * 1080.0f;
        std::fprintf(file, "p %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %d %d %d\n", l.x, l.y, l.z, l.r,
                     l.g, l.b, l.intensity, l.constant, l.linear, l.quadratic,
                     wide ? -1 : static_cast<int>(std::floor(l.x - reach)),
                     wide ? -1 : static_cast<int>(std::floor(l.y - reach)),
                     wide ? -1 : static_cast<int>(std::ceil(l.x + reach)) + 1,
                     wide ? -1 : static_cast<int>(std::ceil(l.y + reach)) + 1);
      }
    }
    std::fclose(file);
    return written;
  }

  // LÖVE doing one of our frames' work, and what that frame held.
  struct SameWork
  {
    int recorded = -1;  // sprites written to the frame file, -1 when none could be
    int lightSprites = 0, lights = 0, litLayers = 0;
    double canvasMs = -1.0;  // LÖVE composing into a picture canvas shown at the end
    double windowMs = -1.0;  // LÖVE drawing straight onto the window
    bool Measured() const { return canvasMs > 0.0 && windowMs > 0.0; }
  };

  // Records the passes of the frame `drawFrame` draws and has LÖVE draw the
  // same sprites, light canvases, light sprites, point lights, multiplies and
  // composites, into a canvas and onto the window. QUORVIK_FRAME_FILE keeps
  // the frame file where it names (the last one recorded), to run the peer by
  // hand; otherwise it goes to a temporary file named after `name`. Grouped,
  // LÖVE draws each layer's sprites texture by texture.
  template <class DrawFrame>
  SameWork LoveSameWork(DirectVantor::RenderContext &renderer, DrawFrame drawFrame, const std::string &name,
                        bool grouped = false)
  {
    SameWork work;
    Layers layers;
    renderer.RecordPasses(&layers);
    drawFrame();
    renderer.RecordPasses(nullptr);
    const char *keep = std::getenv("QUORVIK_FRAME_FILE");
    const bool kept = keep && *keep;
    const std::string path =
      kept ? std::string(keep)
           : (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(name + "-%%%%%%.txt")).string();
    work.recorded = WriteFrame(layers, path);
    for (const auto &layer : layers)
    {
      work.litLayers += layer.lit && (!layer.sprites.empty() || !layer.emissiveSprites.empty());
      work.lights += static_cast<int>(layer.lights.size());
      work.lightSprites += static_cast<int>(layer.lightSprites.size());
    }
    if (work.recorded > 0)
    {
      work.canvasMs = LoveFrameMilliseconds(path, true, grouped);
      work.windowMs = LoveFrameMilliseconds(path, false, grouped);
    }
    boost::system::error_code ignored;
    if (!kept)
      boost::filesystem::remove(path, ignored);
    return work;
  }

  struct PassCosts
  {
    double clearMs = 0.0;     // one full-screen clear of a 1920x1080 target
    double texturedMs = 0.0;  // one full-screen textured write (no blend)
  };

  // Each pass alone, the device drained before and after, as the mean of a
  // few dozen.
  inline PassCosts MeasurePasses(DirectVantor::RenderContext &renderer)
  {
    PassCosts costs;
    Platform::GpuDeviceContext *context = renderer.GetImmediateContext();
    const DirectVantor::RenderTarget *source = renderer.GetRenderTarget(renderer.GetLightTarget());
    if (!context || !source)
      return costs;
    const DirectVantor::Handle target = renderer.GetLayerTarget();
    constexpr int kPasses = 40;
    using Clock = std::chrono::steady_clock;
    auto mean = [&](auto pass) {
      context->Finish();
      const auto start = Clock::now();
      for (int i = 0; i < kPasses; ++i)
      {
        pass();
        context->Finish();
      }
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kPasses;
    };
    costs.clearMs = mean([&] { renderer.ClearRenderTarget(target, 0.0f, 0.0f, 0.0f, 0.0f); });
    Platform::CommonStates states(renderer.GetDevice());
    Platform::SpriteBatch batch(renderer.GetDevice(), context);
    renderer.SetRenderTarget(target);
    renderer.SetViewport(0.0f, 0.0f, 1920.0f, 1080.0f);
    costs.texturedMs = mean([&] {
      batch.Begin(Platform::SpriteSortMode::Deferred, states.Opaque());
      batch.Draw(source->shaderResourceView.get(), {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
      batch.End();
    });
    renderer.SetBackBufferTarget();
    return costs;
  }
}
