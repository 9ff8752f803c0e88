// Whole frames of the graphics system: N Sprite components (in spaces of 5,000)
// (4 textures, 3 layers, each sprite 16 to 48 pixels square as the peer's are)
// drawn through the space hooks, the layers and the present, in milliseconds
// per frame with the draw calls it made; and 10,000 live particles, logic and
// draw apart. LÖVE (bench/love, when `love` is installed) draws the same
// scene in blocks of frames taken in turn with ours: ours draws a block, then
// each peer, a LÖVE process kept for the whole figure and waiting in
// between, draws as many frames, and a ratio is the median of the blocks'
// ratios, with its spread, printed beside both frames' drawn and cleared
// pixels (ours counted by an occlusion query, the peer's summed by the peer),
// labelled the same work only when they agree within 5% in every block. Both
// rasterise with the same thread count (LP_NUM_THREADS). The peers are LÖVE
// as its users run it and with our heap settings (LovePeer.h), the
// like-for-like one, in an order that turns from block to block.
// First the scene drawn unlit (the editor's path with its light off) against
// LÖVE drawing as many sprites unlit as its users do (one list per layer and
// texture). Then the scene lit as a level is (one full-screen light sprite
// per layer) against LÖVE making the passes ours made for one of these frames
// (FramePeer.h), each draw's sprites texture by texture. Run from the source
// root under a display (xvfb-run) with Mesa's software GL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BlockRatios.h"
#include "FramePeer.h"
#include "LovePeer.h"
#include "startup/HeapSettings.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/Sprite.h"
#include "components/graphics/SpriteLight.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "renderer/RenderContext.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  struct World
  {
    Engine *engine = nullptr;
    bool ready = false;
  };

  std::string &RasteriserThreads()
  {
    static std::string s_threads;
    return s_threads;
  }

  World &GetWorld()
  {
    static World world;
    if (world.engine)
      return world;
    // Before our device is made: the peers started later inherit it.
    RasteriserThreads() = BenchPeer::SameRasteriserThreads();
    world.engine = new Engine();
    world.engine->AddSystem(new GameLogic());
    world.engine->AddSystem(new VantorPhysics());  // registers the Transform's creator
    auto *graphics = new VantorGraphics(nullptr);
    graphics->m_vsync = false;
    world.engine->AddSystem(graphics);
    // Full screen: the display's size, 1920x1080 under the Xvfb screen the
    // README gives, as large as the peer's window.
    world.engine->MakeWindow(nullptr, 1, true);
    world.engine->Initialize();
    world.ready = GRAPHICS && GRAPHICS->GetRenderer();
    return world;
  }

  GameObject *Make(GameSpace *space, std::initializer_list<EComponent> types)
  {
    GameObject *object = space->CreateEmptyObject();
    const Handle self = object->m_self;
    for (EComponent type : types)
      if (GameComponent *component = space->CreateComponent(type))
        space->GetObject(self)->AddComponent(component);
    return space->GetObject(self);
  }

  double Milliseconds(std::chrono::steady_clock::duration d)
  {
    return std::chrono::duration<double, std::milli>(d).count();
  }

  // Draws the frames unlit while it lives, as the editor does with its light
  // off. Those two flags change nothing else this scene's frame does: it has
  // no particles, no input system and no editor.
  struct Unlit
  {
    explicit Unlit(Engine &engine) : m_engine(engine), m_editing(engine.m_editing), m_light(engine.m_editorLight)
    {
      engine.m_editing = true;
      engine.m_editorLight = false;
    }
    ~Unlit()
    {
      m_engine.m_editing = m_editing;
      m_engine.m_editorLight = m_light;
    }
    Unlit(const Unlit &) = delete;
    Unlit &operator=(const Unlit &) = delete;
    Engine &m_engine;
    bool m_editing, m_light;
  };

  // The sprite frames' blocks: each block ours, then each peer drawing as
  // many frames of the scene, in an order that turns from block to block.
  constexpr int kBlocks = 12;

  struct Blocks
  {
    double ms = 0.0, processor = 0.0;  // ours a frame, all blocks
    double load = -1.0;                // before the first block
    double calls = 0.0;
    BenchPeer::BlockRatios ratios[2];  // by PeerHeap: as its users run it, with our settings
    double peerMs[2] = {0.0, 0.0};     // a frame, all blocks
    BenchPeer::Fill peerFill[2];       // a frame, the last block's
    int same[2] = {0, 0};
    int peerThreads[2] = {0, 0};       // the rasteriser threads each peer ran
    BenchPeer::SameWork work;          // the still scene's frame, ours
  };

  // `frame` draws one frame and answers its milliseconds, adding its main
  // thread's to `processor`; `work` is the scene's frame as ours drew it.
  template <class Frame>
  Blocks RunBlocks(Frame &frame, double &processor, BenchPeer::ServedPeers &peers, const BenchPeer::SameWork &work,
                   int blockFrames)
  {
    Blocks blocks;
    blocks.work = work;
    blocks.load = BenchPeer::OneMinuteLoad();
    processor = 0.0;
    int measured[2] = {0, 0};
    for (int block = 0; block < kBlocks; ++block)
    {
      double ms = 0.0;
      for (int i = 0; i < blockFrames; ++i)
        ms += frame();
      ms /= blockFrames;
      blocks.ms += ms / kBlocks;
      BenchPeer::SameWork run = work;
      peers.Run(run, block, blockFrames, true);
      for (BenchPeer::PeerHeap heap : BenchPeer::kPeerHeaps)
      {
        const int side = heap == BenchPeer::PeerHeap::OurSettings;
        if (!run.Measured(heap))
          continue;
        ++measured[side];
        blocks.ratios[side].Add(ms, run.Peer(heap).ms);
        blocks.peerMs[side] += run.Peer(heap).ms;
        blocks.peerFill[side] = run.Peer(heap).fill;
        blocks.same[side] += run.Same(heap);
      }
    }
    for (BenchPeer::PeerHeap heap : BenchPeer::kPeerHeaps)
    {
      const int side = heap == BenchPeer::PeerHeap::OurSettings;
      blocks.peerMs[side] = measured[side] ? blocks.peerMs[side] / measured[side] : 0.0;
      blocks.peerThreads[side] = BenchPeer::RunningRasteriserThreads(peers.Peer(heap).Pid());
    }
    blocks.processor = processor / (kBlocks * blockFrames);
    return blocks;
  }

  void BM_SpriteComponentsFrame(benchmark::State &state)
  {
    World &world = GetWorld();
    if (!world.ready)
    {
      state.SkipWithError("no renderer (run under a display)");
      return;
    }
    const int count = static_cast<int>(state.range(0));
    // A space's handle table holds 16384 entries (an object and its Transform
    // and Sprite take three), so the scene fills as many spaces as it needs.
    constexpr int kPerSpace = 5000;
    std::vector<GameSpace *> spaces;
    const char *textures[4] = {"Floor.png", "Wall.png", "Particle.png", "White.png"};
    Vec2 texels[4];
    for (int t = 0; t < 4; ++t)
      texels[t] = GRAPHICS->GetTextureSize(GRAPHICS->LoadTexture(textures[t]));
    std::uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i)
    {
      if (i % kPerSpace == 0)
      {
        spaces.push_back(world.engine->CreateSpace(("sprites" + std::to_string(spaces.size())).c_str()));
        // Lit like a level: one light over the picture per layer.
        for (std::uint32_t layer = 0; layer < 3 && spaces.size() == 1; ++layer)
        {
          GameObject *light = Make(spaces.back(), {EComponent::Transform, EComponent::SpriteLight});
          auto *lamp = light->GetComponent<SpriteLight>(EComponent::SpriteLight);
          auto *where = light->GetComponent<Transform>(EComponent::Transform);
          if (!lamp || !where)
            continue;
          where->SetScale(Vec3(1920.0f, 1080.0f, 0.0f));
          lamp->m_spriteName = "White.png";
          lamp->m_layer = layer;
          light->Initialize();
        }
      }
      GameObject *object = Make(spaces.back(), {EComponent::Transform, EComponent::Sprite});
      auto *transform = object->GetComponent<Transform>(EComponent::Transform);
      auto *sprite = object->GetComponent<Sprite>(EComponent::Sprite);
      const int texture = (i / 3) % 4;
      if (!transform || !sprite || !(texels[texture].x > 0.0f) || !(texels[texture].y > 0.0f))
      {
        state.SkipWithError("the scene could not be made");
        return;
      }
      transform->SetTranslation(Vec3(next() * 1920.0f - 960.0f, next() * 1080.0f - 540.0f, 0.0f));
      transform->SetRotation(next() * 6.28f);
      // As large on the picture as the peer's sprite, whatever the texture's
      // size: 16 to 48 pixels square.
      const float pixels = (0.5f + next()) * 32.0f;
      transform->SetScale(Vec3(pixels / texels[texture].x, pixels / texels[texture].y, 0.0f));
      sprite->m_spriteName = textures[texture];
      sprite->m_layer = static_cast<std::uint32_t>(i % 3);
      object->Initialize();
    }
    world.engine->Update();  // starts the space
    constexpr int kWarmUp = 3;
    // Blocks of a similar length whatever the count: a short block of fast
    // frames catches the other work of the moment on one side only.
    const int blockFrames = count <= 1000 ? 30 : count < 50000 ? 10 : 4;
    // The main thread's own processor time, apart from the wall clock: the
    // rest of a frame is spent waiting for Mesa's rasteriser threads.
    double processor = 0.0;
    auto threadMilliseconds = [] {
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
    };
    auto frame = [&world, &processor, &threadMilliseconds] {
      const double cpu = threadMilliseconds();
      const auto start = std::chrono::steady_clock::now();
      world.engine->Update();
      const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
      processor += threadMilliseconds() - cpu;
      return ms;
    };
    const std::string loadBefore = BenchPeer::Load();

    // Unlit: the fair sprite figure, against LÖVE drawing the same sprites
    // unlit straight onto its window.
    Blocks unlit;
    {
      BenchPeer::ServedPeers peers("sprites " + std::to_string(count));
      peers.Warm(10);
      Unlit off(*world.engine);
      for (int i = 0; i < kWarmUp; ++i)
        frame();
      BenchPeer::SameWork work;
      work.frames = 1;
      work.ours = BenchPeer::CountFill(*GRAPHICS->GetRenderer(), [&world] { world.engine->Update(); });
      unlit = RunBlocks(frame, processor, peers, work, blockFrames);
      unlit.calls = GRAPHICS->GetRenderer()->GetFrameStats().drawCalls;
    }

    // Lit as a level is, three full-screen light sprites: against LÖVE doing
    // the same lighting work, recorded from one of these frames. The peer
    // draws each layer's sprites texture by texture, as the unlit peer does:
    // in recorded order their textures alternate sprite by sprite, and LÖVE
    // would make a draw call of each.
    for (int i = 0; i < kWarmUp; ++i)
      frame();
    Blocks lit;
    BenchPeer::SameWork litWork;
    {
      BenchPeer::FrameRecording recording(*GRAPHICS->GetRenderer());
      recording.Begin(false);
      world.engine->Update();
      recording.End();
      recording.Begin(true);
      world.engine->Update();
      recording.End();
      const boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("sprite-frame-%%%%%%.txt");
      litWork = recording.TakeBlock(path.string());
      BenchPeer::ServedPeers peers("");
      if (litWork.recorded >= 0)
      {
        peers.Load(path.string(), true);
        peers.Warm(10);
      }
      boost::system::error_code ignored;
      boost::filesystem::remove(path, ignored);
      lit = RunBlocks(frame, processor, peers, litWork, blockFrames);
      lit.calls = GRAPHICS->GetRenderer()->GetFrameStats().drawCalls;
    }
    const std::string loadAfter = BenchPeer::Load();
    for (auto _ : state)
      state.SetIterationTime(unlit.ms / 1000.0);

    state.counters["ms_per_frame"] = unlit.ms;
    state.counters["lit_ms_per_frame"] = lit.ms;
    state.counters["main_thread_ms"] = unlit.processor;
    state.counters["lit_main_thread_ms"] = lit.processor;
    state.counters["sprites_drawn"] = GRAPHICS->m_spritesDrawn;
    state.counters["draw_calls"] = unlit.calls;
    state.counters["lit_draw_calls"] = lit.calls;
    state.counters["load"] = unlit.load;
    state.counters["lit_load"] = lit.load;
    state.counters["rasteriser_threads"] = BenchPeer::RunningRasteriserThreads();
    // The counters without a prefix are the like-for-like ones, with our
    // settings.
    for (const bool isLit : {false, true})
    {
      const Blocks &blocks = isLit ? lit : unlit;
      const BenchPeer::SameWork &work = isLit ? litWork : blocks.work;
      for (BenchPeer::PeerHeap heap : BenchPeer::kPeerHeaps)
      {
        const int side = heap == BenchPeer::PeerHeap::OurSettings;
        if (!blocks.ratios[side].Count())
          continue;
        const std::string prefix = std::string(side ? "" : "default_heap_") + (isLit ? "lit_" : "");
        const bool same = blocks.same[side] == kBlocks;
        state.counters[prefix + (same ? "ratio_same_work" : "ratio_other_work")] = blocks.ratios[side].Median();
        state.counters[prefix + "ratio_quarter"] = blocks.ratios[side].Quantile(0.25);
        state.counters[prefix + "ratio_three_quarters"] = blocks.ratios[side].Quantile(0.75);
        state.counters[prefix + "love_ms_per_frame"] = blocks.peerMs[side];
        std::printf("%d sprites %s: ours %.2f ms a frame (%.2f ms of it on the main thread), LÖVE %s %s %.2f ms: "
                    "ratio %s; the same work in %d of %d blocks (%s",
                    count, isLit ? "lit" : "unlit", blocks.ms, blocks.processor,
                    isLit ? "making our passes, grouping by texture," : "grouping by texture", BenchPeer::HeapName(heap),
                    blocks.peerMs[side], blocks.ratios[side].Text().c_str(), blocks.same[side], kBlocks,
                    BenchPeer::FillText(work.ours, blocks.peerFill[side]).c_str());
        if (isLit)
          std::printf("; %d light sprites, %d lit layers", work.lightSprites, work.litLayers);
        std::printf(")\n");
      }
    }
    std::printf("%d sprites: %d blocks of %d frames a side, ours then LÖVE's in an order that turns from block to "
                "block; rasteriser threads LP_NUM_THREADS=%s for both (running: ours %d, LÖVE unlit %d and %d, lit %d "
                "and %d); %s before, %s after\n",
                count, kBlocks, blockFrames, RasteriserThreads().c_str(), BenchPeer::RunningRasteriserThreads(),
                unlit.peerThreads[0], unlit.peerThreads[1], lit.peerThreads[0], lit.peerThreads[1],
                loadBefore.c_str(), loadAfter.c_str());
    const double unlitProcessor = unlit.processor, litProcessor = lit.processor;
    const double unlitLoad = unlit.load, litLoad = lit.load;
    // The main thread's time per sprite should stay flat as sprites are
    // added: a frame twice as full takes twice as long, no more.
    static std::map<int, double> s_unlitPerSprite;
    const double perSprite = unlitProcessor * 1000.0 / count, litPerSprite = litProcessor * 1000.0 / count;
    s_unlitPerSprite[count] = perSprite;
    state.counters["main_thread_us_per_sprite"] = perSprite;
    state.counters["lit_main_thread_us_per_sprite"] = litPerSprite;
    char growth[64] = "";
    if (count > 10000 && s_unlitPerSprite.count(10000) && s_unlitPerSprite[10000] > 0.0)
      std::snprintf(growth, sizeof growth, ", unlit %.2f times that at 10000", perSprite / s_unlitPerSprite[10000]);
    std::printf("%d sprites (load %.2f before the unlit frames, %.2f before the lit, %s): the main thread %.2f us a "
                "sprite unlit (%.2f ms a frame), %.2f us lit (%.2f ms)%s\n",
                count, unlitLoad, litLoad,
                BenchStartup::HeapSettingsKept() ? "our heap settings" : "WITHOUT our heap settings", perSprite,
                unlitProcessor, litPerSprite, litProcessor, growth);
    std::fflush(stdout);
    for (GameSpace *space : spaces)
      world.engine->RemoveSpace(space);
    world.engine->Update();
  }
  // One iteration, the blocks inside it; its time is ours a frame unlit.
  BENCHMARK(BM_SpriteComponentsFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

  void BM_TenThousandParticles(benchmark::State &state)
  {
    World &world = GetWorld();
    if (!world.ready)
    {
      state.SkipWithError("no renderer (run under a display)");
      return;
    }
    GameSpace *space = world.engine->CreateSpace("particles");
    GameObject *object = Make(space, {EComponent::Transform, EComponent::ParticleSystem});
    const Handle self = object->m_self;
    object->Initialize();
    auto *system = space->GetObject(self)->GetComponent<ParticleSystem>(EComponent::ParticleSystem);
    system->particleLife = {1000.0f, 1000.0f};
    system->SetTextureName("Particle.png");
    for (int i = 0; i < 10000; ++i)
      system->Spawn(Vec3(0, 0, 0), true);
    world.engine->Update();
    double logic = 0.0, frame = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
      system = space->GetObject(self)->GetComponent<ParticleSystem>(EComponent::ParticleSystem);
      auto start = std::chrono::steady_clock::now();
      system->Update(1.0f / 60.0f);
      logic += Milliseconds(std::chrono::steady_clock::now() - start);
      start = std::chrono::steady_clock::now();
      world.engine->Update();
      frame += Milliseconds(std::chrono::steady_clock::now() - start);
      ++frames;
    }
    state.counters["logic_ms"] = frames ? logic / frames : 0.0;
    state.counters["frame_ms"] = frames ? frame / frames : 0.0;
    world.engine->RemoveSpace(space);
    world.engine->Update();
  }
  BENCHMARK(BM_TenThousandParticles)->Unit(benchmark::kMillisecond)->Iterations(20);
}
