// The frames a benchmark hands to its LÖVE peer (bench/FramePeer.h): planned
// from what our renderer recorded, they must make the peer do our work, the
// same fill over the same frames and the same sprites blended or written.
#include "RendererFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/FramePeer.h"

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    class PeerReplay : public RendererSuite
    {
    protected:
      static void Put(Handle texture, float x, float y, float sx, float sy, float rotation = 0.0f)
      {
        Renderer().SetPosition(x, y, 0);
        Renderer().SetObjectScale(sx, sy);
        Renderer().SetRotation(rotation);
        Renderer().DrawSprite(texture);
        Renderer().SetRotation(0.0f);
      }

      static void PutLight(Handle texture, float x, float y, float sx, float sy, const float colour[4],
                           bool emissive = false)
      {
        Renderer().SetPosition(x, y, 0);
        Renderer().SetObjectScale(sx, sy);
        Renderer().SetColor(colour[0], colour[1], colour[2], colour[3]);
        Renderer().DrawLightSprite(texture, emissive);
        Renderer().SetColor(1, 1, 1, 1);
      }

      // No light kept from a test before.
      void SetUp() override
      {
        RendererSuite::SetUp();
        for (uint32_t layer = 0; layer < RenderContext::kLayers; ++layer)
          Renderer().ClearRenderTarget(Renderer().GetLightTarget(layer), 0.0f, 0.0f, 0.0f, 0.0f);
      }

      static bool LoveInstalled() { return std::system("command -v love > /dev/null 2>&1") == 0; }
    };

    // The lines of a file that start with `prefix`.
    std::vector<std::string> LinesStarting(std::FILE *file, const std::string &prefix)
    {
      std::vector<std::string> lines;
      std::rewind(file);
      char line[512];
      while (std::fgets(line, sizeof line, file))
      {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
          text.pop_back();
        if (text.rfind(prefix, 0) == 0)
          lines.push_back(text);
      }
      return lines;
    }
  }

  // A short run whose first layer's light moves in some frames and is kept in
  // the others, as the arena's light patterns are, under a second lit layer
  // whose point light moves every frame and a third with emissive sprites in
  // some: the peer replays every timed frame, and its fill over them is ours.
  TEST_F(PeerReplay, EveryTimedFrameIsReplayedWithOurFill)
  {
    const Handle light = Texture("Light.png"), white = Texture("White.png");
    const Handle half = Texture(kHalfRed), red = Texture(kRed), blue = Texture(kBlue);
    const float dim[4] = {0.6f, 0.5f, 0.4f, 1.0f}, glow[4] = {0.2f, 0.9f, 0.3f, 0.7f};
    constexpr int kTimed = 6;
    auto frame = [&](int index) {
      Frame(0, 3, false, [&](RenderContext &r) {
        r.SetCurrentLayer(0);
        Put(half, -300, 0, 60, 40);
        Put(half, -200, 50, 60, 40, 0.3f);
        Put(red, 200, -100, 6, 6);
        // Moved in frames 2 and 5 only: drawn there, kept elsewhere.
        const float at = index >= 5 ? 300.0f : index >= 2 ? -150.0f : 0.0f;
        PutLight(light, at, 0, 6, 4, dim);
        r.SetCurrentLayer(1);
        Put(blue, 100 + 10.0f * static_cast<float>(index), 200, 20, 10);
        Put(half, 120, 180, 30, 30);
        r.AddPointLight(300.0f - 40.0f * static_cast<float>(index), -100, 0, 255, 200, 100, 1.0f, 0.0f, 0.02f,
                        0.001f);
        r.SetCurrentLayer(2);
        Put(red, -500, -300, 4, 4);
        PutLight(white, 0, 0, 400, 300, dim);
        if (index % 2 == 1)
          PutLight(white, -300, -200, 300, 300, glow, true);
      });
    };
    BenchPeer::FrameRecording recording(Renderer());
    recording.Begin(false);
    frame(0);
    recording.End();
    for (int i = 1; i <= kTimed; ++i)
    {
      recording.Begin(true);
      frame(i);
      recording.End();
    }
    const BenchPeer::SameWork work = recording.Replay("peer-replay-test");
    EXPECT_EQ(work.frames, kTimed);
    EXPECT_GT(work.recorded, 0);
    EXPECT_TRUE(work.LightsAgree()) << "the plan draws " << work.lightPasses - work.lightsHeld
                                    << " lights, ours drew " << work.lightsDrawn;
    EXPECT_GT(work.lightsHeld, 0) << "no light was kept";
    EXPECT_GT(work.lightsDrawn, kTimed) << "no light was drawn but the point-lit layer's";
    ASSERT_TRUE(work.ours.Known());
    EXPECT_GT(work.ours.drawn, 2.0);
    if (!LoveInstalled())
      GTEST_SKIP() << "love is not installed: the peer's side is not checked";
    // The peer reports each frame as it drew it: one it skipped or drew
    // twice shows in the order and in the fill.
    for (BenchPeer::PeerHeap heap : BenchPeer::kPeerHeaps)
    {
      SCOPED_TRACE(BenchPeer::HeapName(heap));
      const BenchPeer::SameWork::PeerRun &peer = work.Peer(heap);
      ASSERT_TRUE(work.Measured(heap));
      EXPECT_EQ(peer.frames, kTimed);
      EXPECT_TRUE(peer.inOrder) << "the peer did not replay frames 0 to " << kTimed - 1 << " once each, in order";
      EXPECT_NEAR(peer.fill.drawn, work.ours.drawn, 0.01 * work.ours.drawn);
      EXPECT_NEAR(peer.fill.cleared, work.ours.cleared, 0.001 * work.ours.cleared);
      EXPECT_TRUE(work.Same(heap));
    }
  }

  // The same frames taken in blocks, as the arena bench takes them, with a
  // light drawn in one block and kept by ours into the next: each block's
  // plan keeps it as ours did, and a served peer, which keeps its canvases
  // and textures from block to block, replays each block's frames with our
  // fill.
  TEST_F(PeerReplay, EachBlockIsReplayedWithOurFillAndTheLightsKeptAcrossBlocks)
  {
    const Handle light = Texture("Light.png");
    const Handle half = Texture(kHalfRed), red = Texture(kRed);
    const float dim[4] = {0.6f, 0.5f, 0.4f, 1.0f};
    auto frame = [&](int index) {
      Frame(0, 3, false, [&](RenderContext &r) {
        r.SetCurrentLayer(0);
        Put(half, -300, 0, 60, 40);
        Put(red, 200 + 10.0f * static_cast<float>(index), -100, 6, 6);
        // Moved in frames 2 and 5 only: frame 3 keeps the light frame 2,
        // of the block before, drew.
        const float at = index >= 5 ? 300.0f : index >= 2 ? -150.0f : 0.0f;
        PutLight(light, at, 0, 6, 4, dim);
        r.SetCurrentLayer(1);
        Put(half, 120, 180, 30, 30);
        r.AddPointLight(300.0f - 40.0f * static_cast<float>(index), -100, 0, 255, 200, 100, 1.0f, 0.0f, 0.02f,
                        0.001f);
      });
    };
    const std::vector<std::vector<int>> blocks = {{1, 2}, {3, 4}, {5, 6}};
    const bool love = LoveInstalled();
    BenchPeer::FrameRecording recording(Renderer());
    BenchPeer::ServedPeers peers("");
    recording.Begin(false);
    frame(0);
    recording.End();
    int held = 0;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
      SCOPED_TRACE("block " + std::to_string(b + 1));
      for (int index : blocks[b])
      {
        recording.Begin(true);
        frame(index);
        recording.End();
      }
      const std::string path =
        (std::filesystem::temp_directory_path() / ("peer-block-test-" + std::to_string(b) + ".txt")).string();
      BenchPeer::SameWork work = recording.TakeBlock(path);
      ASSERT_GE(work.recorded, 0);
      EXPECT_EQ(work.frames, static_cast<int>(blocks[b].size()));
      EXPECT_TRUE(work.LightsAgree()) << "the plan draws " << work.lightPasses - work.lightsHeld
                                      << " lights, ours drew " << work.lightsDrawn;
      ASSERT_TRUE(work.ours.Known());
      held += work.lightsHeld;
      if (b == 1)
      {
        EXPECT_GT(work.lightsHeld, 0) << "the light the block before drew was not kept";
      }
      if (love)
      {
        peers.Load(path);
        if (b == 0)
          peers.Warm(2);
        peers.Run(work, static_cast<int>(b), work.frames, false);
        for (BenchPeer::PeerHeap heap : BenchPeer::kPeerHeaps)
        {
          SCOPED_TRACE(BenchPeer::HeapName(heap));
          const BenchPeer::SameWork::PeerRun &peer = work.Peer(heap);
          ASSERT_TRUE(work.Measured(heap));
          EXPECT_EQ(peer.frames, work.frames);
          EXPECT_TRUE(peer.inOrder) << "the peer did not replay the block's frames once each, in order";
          EXPECT_NEAR(peer.fill.drawn, work.ours.drawn, 0.01 * work.ours.drawn);
          EXPECT_NEAR(peer.fill.cleared, work.ours.cleared, 0.001 * work.ours.cleared);
          EXPECT_TRUE(work.Same(heap));
        }
      }
      std::filesystem::remove(path);
    }
    EXPECT_GT(held, 1) << "no light was kept within a block";
    if (!love)
      GTEST_SKIP() << "love is not installed: the peer's side is not checked";
  }

  // The first layer laid straight onto the picture: the peer writes the
  // sprites our batch writes and blends the ones it blends, under a white
  // light and under another.
  TEST_F(PeerReplay, TheFirstLayerIsBlendedWhereOursBlendsIt)
  {
    const Handle white = Texture("White.png"), light = Texture("Light.png");
    const Handle half = Texture(kHalfRed), red = Texture(kRed), blue = Texture(kBlue);
    const float kWhite[4] = {1, 1, 1, 1}, dim[4] = {0.6f, 0.5f, 0.4f, 1.0f};
    struct Case
    {
      const char *name;
      bool whiteLight;
      std::vector<std::pair<Handle, float>> sprites;  // texture and x, each 40 pixels square at y 0
      std::vector<std::string> draws;                 // the plan's draws onto the picture
      bool multiplied;                                // then the light over the picture
    };
    const Case cases[] = {
      {"translucent, overlapping, white", true, {{half, 0}, {half, 20}}, {"draw picture alpha 2 0"}, false},
      {"opaque, overlapping, white", true, {{red, 0}, {red, 20}}, {"draw picture write 2 0"}, false},
      {"translucent, apart, white", true, {{half, -300}, {half, 300}}, {"draw picture write 2 0"}, false},
      {"translucent over opaque, white", true, {{half, 0}, {blue, 20}},
       {"draw picture write 1 0", "draw picture alpha 1 0"}, false},
      {"translucent, overlapping, lit", false, {{half, 0}, {half, 20}}, {"draw picture alpha 2 0"}, true},
      {"opaque, overlapping, lit", false, {{red, 0}, {red, 20}}, {"draw picture lit 2 0"}, false},
      {"translucent, apart, lit", false, {{half, -300}, {half, 300}}, {"draw picture lit 2 0"}, false},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      BenchPeer::Layers layers;
      Renderer().RecordPasses(&layers);
      Frame(0, 3, false, [&](RenderContext &r) {
        r.SetCurrentLayer(0);
        for (const auto &[texture, x] : c.sprites)
        {
          uint32_t w = 0, h = 0;
          ASSERT_TRUE(r.GetTextureSize(texture, w, h));
          Put(texture, x, 0, 40.0f / static_cast<float>(w), 40.0f / static_cast<float>(h));
        }
        if (c.whiteLight)
          PutLight(white, 0, 0, 2000, 1200, kWhite);
        else
          PutLight(light, 0, 0, 6, 4, dim);
      });
      Renderer().RecordPasses(nullptr);
      std::FILE *file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      BenchPeer::PlanState state;
      BenchPeer::FramePlan plan(file, state);
      plan.Textures(layers);
      for (size_t i = 0; i < layers.size(); ++i)
        plan.Layer(i, layers[i]);
      std::fflush(file);
      EXPECT_EQ(LinesStarting(file, "draw picture"), c.draws);
      EXPECT_EQ(LinesStarting(file, "multiply picture").size(), c.multiplied ? 1u : 0u);
      std::fclose(file);
    }
  }
}
