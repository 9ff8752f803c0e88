// CPU cost of building and submitting one world frame of many sprites (four
// textures over three layers), without waiting for the GPU, and the draw calls
// that frame makes. Run under a display (xvfb-run) with Mesa's software GL.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/window/Window.h"
#include "renderer/RenderContext.h"

namespace
{
  // The window and renderer that all runs of the benchmark share. ready turns true only after
  // every setup step has succeeded, so a non-null renderer alone does not mean that the scene can
  // be drawn.
  struct Scene
  {
    std::unique_ptr<Platform::Window> window;
    DirectVantor::RenderContext *renderer = nullptr;
    DirectVantor::Handle textures[4];
    bool ready = false;
  };

  // Sets the scene up on the first call and returns the same object afterwards. A renderer that
  // was created but failed to initialize is kept, so later calls return at once with ready still
  // false; a failure before that point leaves renderer null, and the next call tries the setup
  // again.
  Scene &GetScene()
  {
    static Scene scene;
    if (scene.ready || scene.renderer)
      return scene;
    if (!Platform::InitVideo())
      return scene;
    scene.window = std::make_unique<Platform::Window>();
    if (!scene.window->Create("renderer benchmark", 1920, 1080))
      return scene;
    scene.renderer = DirectVantor::CreateRenderContext();
    if (!scene.renderer || !scene.renderer->Initialize(scene.window->GetNative(), 1920.0f, 1080.0f))
      return scene;
    scene.renderer->SetVSync(false);
    const char *names[4] = {"../tests/renderer/data/Red50x25.png", "../tests/renderer/data/Blue16.png",
                            "../tests/renderer/data/Green16.png", "White.png"};
    for (int i = 0; i < 4; ++i)
      scene.renderer->LoadTexture(scene.textures[i], names[i]);
    scene.ready = true;
    return scene;
  }

  struct SpriteSpec
  {
    float x, y, z, scale, rotation;
    int layer, texture;
  };

  void BM_SpriteFrame(benchmark::State &state)
  {
    Scene &scene = GetScene();
    if (!scene.ready)
    {
      state.SkipWithError("no renderer (run under a display)");
      return;
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<SpriteSpec> sprites(static_cast<size_t>(count));
    uint32_t seed = 12345;
    // The seed steps with 32-bit wraparound, and its top 24 bits divided by 2^24 give a value from
    // 0 up to but not including 1. A float holds 24 bits exactly, so nothing rounds up to 1. The
    // fixed seed gives the same sprites in every run.
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i)
    {
      SpriteSpec &s = sprites[static_cast<size_t>(i)];
      // The layer changes with each sprite and the texture after every three: sprites 0, 1 and 2
      // put texture 0 in layers 0, 1 and 2, sprite 3 starts texture 1, and the pattern repeats
      // after 12.
      s.layer = i % 3;
      s.texture = (i / 3) % 4;
      s.x = next() * 1920.0f - 960.0f;
      s.y = next() * 1080.0f - 540.0f;
      s.z = static_cast<float>(s.texture) * 0.1f;  // one depth per texture, so each layer sorts into four runs
      s.scale = 0.5f + next();
      s.rotation = next() * 6.28f;
    }
    DirectVantor::RenderContext &r = *scene.renderer;
    // Declared outside the loop, so the counters and the printed line below report the last frame.
    DirectVantor::FrameStats stats;
    for (auto _ : state)
    {
      r.ClearFrame();
      r.SetCamState(0);
      r.StartBatches(3, false);
      for (const SpriteSpec &s : sprites)
      {
        r.SetCurrentLayer(s.layer);
        r.SetPosition(s.x, s.y, s.z);
        r.SetObjectScale(s.scale, s.scale);
        r.SetRotation(s.rotation);
        r.DrawSprite(scene.textures[s.texture]);
      }
      // One more draw follows the sprites. Rotation, scale and position are set again because the
      // context last received those of the final sprite.
      r.SetCurrentLayer(1);
      r.SetRotation(0.0f);
      r.SetObjectScale(1920.0f, 1080.0f);
      r.SetPosition(0.0f, 0.0f, 0.0f);
      r.DrawLightSprite(scene.textures[3], false);
      r.EndPass();
      // Read before the clock pauses, so this call counts towards the frame time.
      stats = r.GetFrameStats();
      state.PauseTiming();
      r.GetImmediateContext()->Finish();  // the GPU's share stays out of the figure
      state.ResumeTiming();
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["sprite_draw_calls"] = stats.spriteDrawCalls;
    state.counters["sprites"] = count;
    std::printf("%d sprites: %u draw calls per frame, %u of them sprite batches\n", count, stats.drawCalls,
                stats.spriteDrawCalls);
  }

  BENCHMARK(BM_SpriteFrame)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
}
