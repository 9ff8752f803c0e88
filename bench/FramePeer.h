// What the frame benchmarks hand to LÖVE and hold their frames against: the
// frames recorded from our renderer, every one that is timed, planned pass by
// pass as our end of pass draws them (the same layers skipped, the same region
// cuts, the same sprites written without blending and blended, a white light
// left undrawn, a light ours kept from an earlier frame left undrawn) and written
// as the peer's frame file (bench/love frame mode); the fill of our timed
// frames, their drawn fragments counted by an occlusion query and their
// cleared pixels, to print beside the peer's own count of both over the same
// frames; and the cost of one plain full-screen pass, timed as the frame is.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "LovePeer.h"
#include "platform/gpu/FragmentCounter.h"
#include "platform/toolkit/CommonStates.h"
#include "platform/toolkit/SpriteBatch.h"
#include "renderer/Effects/PointLight.h"
#include "renderer/LayerRegion.h"
#include "renderer/RenderContext.h"

namespace BenchPeer
{
  using Layers = std::vector<DirectVantor::RenderContext::RecordedLayer>;
  using Sprites = std::vector<Platform::SpriteBatch::QueuedSprite>;
  using Rects = std::vector<Platform::Rect>;

  constexpr int kWidth = 1920, kHeight = 1080;
  constexpr double kScreen = double(kWidth) * kHeight;

  // A frame's fill in screens of 1920x1080.
  struct Fill
  {
    double drawn = -1.0, cleared = -1.0;
    bool Known() const { return drawn >= 0.0 && cleared >= 0.0; }
  };

  // Within 5% of each other, both the drawn and the cleared pixels.
  inline bool SameFill(const Fill &ours, const Fill &peer)
  {
    auto near = [](double a, double b) { return std::fabs(a - b) <= 0.05 * std::max({std::fabs(a), std::fabs(b), 0.01}); };
    return ours.Known() && peer.Known() && near(ours.drawn, peer.drawn) && near(ours.cleared, peer.cleared);
  }

  // Counts what our frames draw and clear from Start to Stop, however many
  // frames that is: drawn fragments by an occlusion query, cleared pixels by
  // the device's count of every clear. Unknown without a device context.
  class FillCount
  {
  public:
    explicit FillCount(DirectVantor::RenderContext &renderer) : m_known(renderer.GetImmediateContext() != nullptr) {}

    void Start()
    {
      if (!m_known || m_open)
        return;
      m_open = true;
      m_cleared = Platform::ClearedPixels();
      m_counter.Begin();
    }

    Fill Stop()
    {
      Fill fill;
      if (!m_open)
        return fill;
      m_open = false;
      fill.drawn = static_cast<double>(m_counter.End()) / kScreen;
      fill.cleared = static_cast<double>(Platform::ClearedPixels() - m_cleared) / kScreen;
      return fill;
    }

  private:
    Platform::FragmentCounter m_counter;
    uint64_t m_cleared = 0;
    bool m_known, m_open = false;
  };

  // Runs one frame of ours and counts what it drew and cleared.
  template <class DrawFrame> Fill CountFill(DirectVantor::RenderContext &renderer, DrawFrame drawFrame)
  {
    FillCount count(renderer);
    count.Start();
    drawFrame();
    return count.Stop();
  }

  // The fill and milliseconds a peer printed.
  inline Fill PeerFill(const LoveResult &result) { return {result.drawnPixels / kScreen, result.clearedPixels / kScreen}; }

  // "ours X+Y screens, peer X+Y screens": drawn + cleared, for the lines printed.
  inline std::string FillText(const Fill &ours, const Fill &peer)
  {
    char text[160];
    std::snprintf(text, sizeof text, "drawn+cleared screens: ours %.2f+%.2f, peer %.2f+%.2f (%s)", ours.drawn,
                  ours.cleared, peer.drawn, peer.cleared, SameFill(ours, peer) ? "the same work" : "OTHER WORK");
    return text;
  }

  // What our sprite batch's end is told of its target under the sprites.
  enum class Onto
  {
    Anything,
    Zero,
    OpaqueBlack,
  };

  // How many of a list's leading sprites our sprite batch writes without
  // blending, the rest being blended, as its flush decides: all of them when
  // every one is opaque under a pre-multiplied blend; onto zero or opaque
  // black, its first run of one texture when no two of that run's bounds
  // overlap (a run of at most 256 is judged); otherwise none. LÖVE blending
  // what ours writes, or writing what ours blends, would do other work.
  inline size_t WrittenByOurs(const Sprites &sprites, Onto onto, bool premultiplied)
  {
    if (sprites.empty())
      return 0;
    bool opaque = premultiplied;
    for (const auto &s : sprites)
      opaque = opaque && s.texture->IsOpaque() && s.color.w >= 1.0f;
    if (opaque)
      return sprites.size();
    if (onto == Onto::Anything)
      return 0;
    size_t runEnd = 1;
    while (runEnd < sprites.size() && sprites[runEnd].texture == sprites.front().texture)
      ++runEnd;
    constexpr size_t kMostJudged = 256;
    if (runEnd > kMostJudged)
      return 0;
    std::vector<std::array<float, 4>> bounds(runEnd);
    for (size_t i = 0; i < runEnd; ++i)
    {
      auto &b = bounds[i];
      b = {3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f};
      for (const auto &corner : sprites[i].clip)
      {
        if (!std::isfinite(corner[0]) || !std::isfinite(corner[1]))
          return 0;
        b[0] = std::min(b[0], corner[0]);
        b[1] = std::min(b[1], corner[1]);
        b[2] = std::max(b[2], corner[0]);
        b[3] = std::max(b[3], corner[1]);
      }
      for (size_t j = 0; j < i; ++j)
        if (b[0] < bounds[j][2] && bounds[j][0] < b[2] && b[1] < bounds[j][3] && bounds[j][1] < b[3])
          return 0;
    }
    return runEnd;
  }

  // One sprite as LÖVE draws it: the texel region's top-left corner, the
  // rotation and the scale of its two axes, from the quad's corners in pixels
  // of a 1920x1080 target. False for an empty region.
  inline bool WriteSprite(std::FILE *file, int texture, uint32_t tw, uint32_t th,
                          const Platform::SpriteBatch::QueuedSprite &s)
  {
    float px[4], py[4];
    int low = 0, acrossU = 0, acrossV = 0;
    for (int i = 0; i < 4; ++i)
    {
      px[i] = (s.clip[i][0] + 1.0f) * 0.5f * kWidth;
      py[i] = (1.0f - s.clip[i][1]) * 0.5f * kHeight;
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
    std::fprintf(file, "s %d %.3f %.3f %.5f %.5f %.5f %.2f %.2f %.2f %.2f %.4f %.4f %.4f %.4f\n", texture, px[low],
                 py[low], r, sx, sy, u(low) * static_cast<float>(tw), v(low) * static_cast<float>(th), qw, qh,
                 s.color.x, s.color.y, s.color.z, s.color.w);
    return true;
  }

  // The inputs a layer's light target was last drawn from.
  struct HeldLight
  {
    bool held = false;
    Sprites lightSprites;
    std::vector<DirectVantor::PointLightRecord> lights;
    Rects rects;
  };

  // What the frames planned so far into one file leave for the next: the
  // peer's number of each texture named, and each layer's light as ours
  // keeps it.
  struct PlanState
  {
    std::map<const Platform::GpuShaderResourceView *, int> ids;
    std::map<size_t, HeldLight> lights;
  };

  // Plans a recorded frame as our end of pass draws it and writes the peer's
  // commands (see bench/love/main.lua for their form).
  class FramePlan
  {
  public:
    // `state`: what the frames planned before into the same file left.
    FramePlan(std::FILE *file, PlanState &state) : m_file(file), m_state(state), m_ids(state.ids) {}

    // Names the textures the frame draws that the file has not named yet.
    void Textures(const Layers &layers)
    {
      for (const auto &layer : layers)
        for (const auto *list : {&layer.sprites, &layer.lightSprites, &layer.emissiveSprites})
          for (const auto &s : *list)
            if (m_ids.emplace(s.texture, static_cast<int>(m_ids.size())).second)
              std::fprintf(m_file, "texture %d %u %u\n", m_ids[s.texture], s.texture->GetWidth(),
                           s.texture->GetHeight());
    }

    void Layer(size_t index, const DirectVantor::RenderContext::RecordedLayer &layer)
    {
      m_index = index;
      const Sprites &a = layer.sprites, &l = layer.lightSprites, &e = layer.emissiveSprites;
      if (a.empty() && e.empty())
        return;
      if (!layer.lit)
      {
        DrawAsOurs("picture", a, "alpha", Onto::Anything);
        return;
      }
      if (!m_drew)
      {
        OntoBlankPicture(layer);
        return;
      }
      const bool composeInOne = e.empty();
      const bool lightless = composeInOne && l.empty() && layer.lights.empty();
      const bool bounded = composeInOne && Region(a);
      if (!bounded)
        m_region.Whole(kWidth, kHeight);
      if (m_region.Empty())
        return;
      const Rects *cut = m_region.IsWhole() ? nullptr : &m_region.Rects();
      bool white = false;
      if (!lightless)
        white = Light(layer, cut);
      Clear("layer", cut);
      DrawAsOurs("layer", a, "alpha", Onto::Zero);
      if (composeInOne)
        Command("compose", lightless ? "none" : (white ? "white" : "lit"), cut);
      else
      {
        Command("multiply", "layer", nullptr);
        Draw("layer", e, "emissive", nullptr);
        Command("compose", "none", nullptr);
      }
    }

    int Written() const { return m_sprites; }
    int LightPasses() const { return m_lightPasses; }
    int LightsHeld() const { return m_lightsHeld; }

  private:
    static bool SameSprites(const Sprites &a, const Sprites &b)
    {
      return a.size() == b.size() &&
             std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
               return std::memcmp(x.clip, y.clip, sizeof x.clip) == 0 &&
                      std::memcmp(x.texcoord, y.texcoord, sizeof x.texcoord) == 0 && x.texture == y.texture &&
                      x.color.x == y.color.x && x.color.y == y.color.y && x.color.z == y.color.z &&
                      x.color.w == y.color.w;
             });
    }

    static bool SameRects(const Rects &a, const Rects &b)
    {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
               return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
             });
    }

    // Whether the layer's light target holds a light drawn from these
    // inputs (its light sprites, its point lights and the rectangles it is
    // cut to, none when whole), as ours keeps one; if not, it will.
    bool Held(const DirectVantor::RenderContext::RecordedLayer &layer, const Rects *cut)
    {
      HeldLight &held = m_state.lights[m_index];
      const Rects rects = cut ? *cut : Rects{};
      if (held.held && SameSprites(layer.lightSprites, held.lightSprites) && SameRects(rects, held.rects) &&
          layer.lights.size() == held.lights.size() &&
          (layer.lights.empty() || std::memcmp(layer.lights.data(), held.lights.data(),
                                               layer.lights.size() * sizeof(DirectVantor::PointLightRecord)) == 0))
        return true;
      held = {true, layer.lightSprites, layer.lights, rects};
      return false;
    }

    void OntoBlankPicture(const DirectVantor::RenderContext::RecordedLayer &layer)
    {
      const bool lit = !layer.lightSprites.empty() || !layer.lights.empty();
      bool shows = lit && !layer.sprites.empty() && Region(layer.sprites);
      if (shows && m_region.Empty())
        shows = false;
      if (shows)
      {
        const Rects *cut = m_region.IsWhole() ? nullptr : &m_region.Rects();
        // Onto the clear's opaque black: under a white light as they are,
        // otherwise multiplied by the light as they are written when every
        // one of them is written, or else multiplied once all are drawn.
        if (Light(layer, cut))
          DrawAsOurs("picture", layer.sprites, "alpha", Onto::OpaqueBlack);
        else if (WrittenByOurs(layer.sprites, Onto::OpaqueBlack, true) == layer.sprites.size())
          Draw("picture", layer.sprites, "lit", nullptr);
        else
        {
          DrawAsOurs("picture", layer.sprites, "alpha", Onto::OpaqueBlack);
          Command("multiply", "picture", cut);
        }
      }
      Draw("picture", layer.emissiveSprites, "emissive", nullptr);
    }

    // Draws the layer's light (white: nothing to draw); true when white.
    bool Light(const DirectVantor::RenderContext::RecordedLayer &layer, const Rects *cut)
    {
      if (CoversWhite(layer.lightSprites))
        return true;
      // Our renderer keeps a light drawn from the inputs its target's light
      // was drawn from; the peer keeps it too, drawing it in its first frame
      // only.
      ++m_lightPasses;
      const bool held = Held(layer, cut);
      m_lightsHeld += held;
      std::fprintf(m_file, "light %d\n", held ? 1 : 0);
      Clear("light", cut);
      // The light batch's blend is additive, not pre-multiplied: onto the
      // clear only a first run apart is written.
      const size_t written = WrittenByOurs(layer.lightSprites, Onto::Zero, false);
      Draw("light", layer.lightSprites, "write", cut, 0, written);
      Draw("light", layer.lightSprites, "add", cut, written);
      if (!layer.lights.empty())
        Lights(layer.lights, cut);
      std::fprintf(m_file, "endlight\n");
      return false;
    }

    void Lights(const std::vector<DirectVantor::PointLightRecord> &lights, const Rects *cut)
    {
      int counted = 0;
      const size_t considered = std::min(lights.size(), DirectVantor::PointLight::kMaxLights);
      for (size_t i = 0; i < considered; ++i)
        counted += DirectVantor::PointLightReach(lights[i]) != 0.0f;
      std::fprintf(m_file, "lights %d", counted);
      WriteRects(cut);
      for (size_t i = 0; i < considered; ++i)
      {
        const DirectVantor::PointLightRecord &p = lights[i];
        const float reach = DirectVantor::PointLightReach(p);
        if (reach == 0.0f)
          continue;
        const bool wide = reach < 0.0f || 4.0f * reach * reach > 0.25f * kWidth * kHeight;
        std::fprintf(m_file, "p %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %d %d %d\n", p.x, p.y, p.z, p.r,
                     p.g, p.b, p.intensity, p.constant, p.linear, p.quadratic,
                     wide ? -1 : static_cast<int>(std::floor(p.x - reach)),
                     wide ? -1 : static_cast<int>(std::floor(p.y - reach)),
                     wide ? -1 : static_cast<int>(std::ceil(p.x + reach)) + 1,
                     wide ? -1 : static_cast<int>(std::ceil(p.y + reach)) + 1);
      }
    }

    static void Outline(const Platform::SpriteBatch::QueuedSprite &s, float out[4][2])
    {
      const int order[4] = {0, 1, 3, 2};
      for (int c = 0; c < 4; ++c)
      {
        out[c][0] = (s.clip[order[c]][0] + 1.0f) * 0.5f * kWidth;
        out[c][1] = (1.0f - s.clip[order[c]][1]) * 0.5f * kHeight;
      }
    }

    // One light sprite of opaque white over the whole light target.
    static bool CoversWhite(const Sprites &sprites)
    {
      const float inset = 0.25f;
      const float corners[4][2] = {{inset, inset}, {kWidth - inset, inset}, {kWidth - inset, kHeight - inset},
                                   {inset, kHeight - inset}};
      for (const auto &s : sprites)
      {
        if (!s.texture || !s.texture->IsOpaqueWhite() || s.color.x < 1.0f || s.color.y < 1.0f || s.color.z < 1.0f ||
            s.color.w < 1.0f)
          continue;
        float outline[4][2];
        Outline(s, outline);
        if (Platform::SpriteBatch::QuadHoldsPoints(outline, corners))
          return true;
      }
      return false;
    }

    static Platform::Rect Bounds(const Platform::SpriteBatch::QueuedSprite &s)
    {
      float outline[4][2];
      Outline(s, outline);
      float left = outline[0][0], right = left, top = outline[0][1], bottom = top;
      for (const auto &c : outline)
      {
        left = std::min(left, c[0]);
        right = std::max(right, c[0]);
        top = std::min(top, c[1]);
        bottom = std::max(bottom, c[1]);
      }
      return {static_cast<int32_t>(std::floor(std::clamp(left - 1.0f, -1e6f, 1e6f))),
              static_cast<int32_t>(std::floor(std::clamp(top - 1.0f, -1e6f, 1e6f))),
              static_cast<int32_t>(std::ceil(std::clamp(right + 1.0f, -1e6f, 1e6f))),
              static_cast<int32_t>(std::ceil(std::clamp(bottom + 1.0f, -1e6f, 1e6f)))};
    }

    bool Region(const Sprites &sprites)
    {
      Rects bounds;
      for (const auto &s : sprites)
        bounds.push_back(Bounds(s));
      m_region.Build(bounds, kWidth, kHeight);
      return true;
    }

    void WriteRects(const Rects *rects)
    {
      std::fprintf(m_file, " %zu", rects ? rects->size() : size_t{0});
      if (rects)
        for (const auto &r : *rects)
          std::fprintf(m_file, " %d %d %d %d", r.left, r.top, r.right, r.bottom);
      std::fprintf(m_file, "\n");
    }

    void Clear(const char *target, const Rects *cut)
    {
      std::fprintf(m_file, "clear %s", target);
      WriteRects(cut);
    }

    void Command(const char *name, const char *what, const Rects *cut)
    {
      m_drew = true;
      std::fprintf(m_file, "%s %s", name, what);
      WriteRects(cut);
    }

    // The sprites from `from` up to `to` (or the end) in one draw.
    void Draw(const char *target, const Sprites &sprites, const char *blend, const Rects *cut, size_t from = 0,
              size_t to = SIZE_MAX)
    {
      to = std::min(to, sprites.size());
      if (from >= to)
        return;
      m_drew = true;
      std::fprintf(m_file, "draw %s %s %zu", target, blend, to - from);
      WriteRects(cut);
      for (size_t i = from; i < to; ++i)
      {
        const auto &s = sprites[i];
        m_sprites += WriteSprite(m_file, m_ids[s.texture], s.texture->GetWidth(), s.texture->GetHeight(), s);
      }
    }

    // An alpha batch's sprites drawn as ours draws them: those it writes
    // without blending, then the rest with `blend`.
    void DrawAsOurs(const char *target, const Sprites &sprites, const char *blend, Onto onto)
    {
      const size_t written = WrittenByOurs(sprites, onto, true);
      Draw(target, sprites, "write", nullptr, 0, written);
      Draw(target, sprites, blend, nullptr, written);
    }

    std::FILE *m_file;
    PlanState &m_state;
    size_t m_index = 0;
    int m_lightsHeld = 0;
    std::map<const Platform::GpuShaderResourceView *, int> &m_ids;
    DirectVantor::LayerRegion m_region;
    bool m_drew = false;
    int m_sprites = 0;
    int m_lightPasses = 0;
  };

  // LÖVE doing our timed frames' work, and what those frames held (summed
  // over them).
  struct SameWork
  {
    int frames = 0;     // our timed frames, each replayed by the peer
    int recorded = -1;  // sprites written to the frame file, -1 when none could be
    int lightSprites = 0, lights = 0, litLayers = 0;
    // Light targets the plan draws or keeps from an earlier frame, those it
    // keeps, and those ours drew.
    int lightPasses = 0, lightsHeld = 0, lightsDrawn = 0;
    Fill ours;  // totals over the timed frames
    // LÖVE replaying the frame file, its allocator each way (see PeerHeap).
    struct PeerRun
    {
      Fill fill;         // summed over the frames it replayed in one pass
      int frames = -1;   // the frames the peer replayed in one pass
      bool inOrder = false;  // each of our timed frames once, in order
      double ms = -1.0;  // LÖVE drawing a planned frame onto its window, on average
      double load = -1.0;  // the one-minute load just before this run started
      int place = 0;       // 1: run first of the two, 2: second
    } peers[2];
    PeerRun &Peer(PeerHeap heap) { return peers[heap == PeerHeap::OurSettings]; }
    const PeerRun &Peer(PeerHeap heap) const { return peers[heap == PeerHeap::OurSettings]; }
    bool Measured(PeerHeap heap) const { return Peer(heap).ms > 0.0; }
    bool LightsAgree() const { return lightPasses - lightsHeld == lightsDrawn; }
    bool Same(PeerHeap heap) const
    {
      const PeerRun &run = Peer(heap);
      return run.frames == frames && run.inOrder && SameFill(ours, run.fill);
    }
  };

  // Our frames as the renderer's end of pass found them, recorded from Begin
  // to End around each: the one the peer warms up on (the last untimed one,
  // whose lights it draws whether ours kept them or not), then every timed
  // frame in order, whose fill is counted from the first timed Begin to
  // Replay. Recording copies each batch's sprites in drawing order on our
  // main thread; nothing else of the frame changes.
  class FrameRecording
  {
  public:
    explicit FrameRecording(DirectVantor::RenderContext &renderer) : m_renderer(renderer), m_fill(renderer) {}
    FrameRecording(const FrameRecording &) = delete;
    FrameRecording &operator=(const FrameRecording &) = delete;
    ~FrameRecording() { m_renderer.RecordPasses(nullptr); }

    void Begin(bool timed)
    {
      if (timed && m_timed.empty())
        m_fill.Start();
      Layers &into = timed ? m_timed.emplace_back() : m_warmUp;
      into.clear();
      m_renderer.RecordPasses(&into);
      m_timing = timed;
    }

    void End()
    {
      m_renderer.RecordPasses(nullptr);
      if (m_timing)
        m_lightsDrawn += static_cast<int>(m_renderer.GetFrameStats().lightsDrawn);
    }

    int TimedFrames() const { return static_cast<int>(m_timed.size()); }

    // Stops the count, writes the frames as the peer's frame file and has
    // LÖVE replay them with the same passes, once with each of its heap
    // settings (PeerHeap), each a run of its own, in the order of the turn
    // (PeerOrder: the repetition's number). QUORVIK_FRAME_FILE keeps the
    // file where it names (the last one written), to run the peer by hand;
    // otherwise it goes to a temporary file named after `name`. Grouped, each
    // draw's sprites go texture by texture as a LÖVE user would, not in
    // recorded order.
    SameWork Replay(const std::string &name, int turn = 0, bool grouped = false)
    {
      SameWork work;
      work.ours = m_fill.Stop();
      work.frames = TimedFrames();
      work.lightsDrawn = m_lightsDrawn;
      const char *keep = std::getenv("QUORVIK_FRAME_FILE");
      const bool kept = keep && *keep;
      const std::string path =
        kept ? std::string(keep)
             : (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(name + "-%%%%%%.txt"))
                 .string();
      PlanState state;
      Write(path, state, true, work);
      if (work.recorded >= 0)
      {
        int place = 0;
        for (PeerHeap heap : PeerOrder(turn))
        {
          const LoveResult result = LoveFrame(path, heap, grouped);
          SameWork::PeerRun &run = work.Peer(heap);
          run.place = ++place;
          run.load = result.load;
          run.ms = result.ms;
          run.fill = PeerFill(result);
          run.frames = result.frames;
          run.inOrder = result.ReplayedInOrder(work.frames);
        }
      }
      boost::system::error_code ignored;
      if (!kept)
        boost::filesystem::remove(path, ignored);
      return work;
    }

    // The frames recorded since the last block (the warm-up frame before
    // the first block's), written to `path` as a frame file a served peer
    // loads (ServedPeers), planned on from the blocks before (the textures
    // named, the lights kept) as the peer keeps its textures and canvases
    // from one block to the next; with their fill and what they held. The
    // recording then starts on the next block.
    SameWork TakeBlock(const std::string &path)
    {
      SameWork work;
      work.ours = m_fill.Stop();
      work.frames = TimedFrames();
      work.lightsDrawn = m_lightsDrawn;
      Write(path, m_blocks, !m_warmUpWritten, work);
      m_warmUpWritten = true;
      m_timed.clear();
      m_lightsDrawn = 0;
      return work;
    }

  private:
    // Writes the timed frames, after the warm-up frame when asked, planned
    // on from `state`; work.recorded is -1 when the file could not be
    // written.
    void Write(const std::string &path, PlanState &state, bool warmUp, SameWork &work) const
    {
      std::FILE *file = std::fopen(path.c_str(), "w");
      if (!file)
        return;
      if (warmUp)
      {
        std::fprintf(file, "frame warmup\n");
        Plan(file, m_warmUp, state);
      }
      work.recorded = 0;
      for (size_t i = 0; i < m_timed.size(); ++i)
      {
        std::fprintf(file, "frame\n");
        const FramePlan plan = Plan(file, m_timed[i], state);
        work.recorded += plan.Written();
        work.lightPasses += plan.LightPasses();
        work.lightsHeld += plan.LightsHeld();
        for (const auto &layer : m_timed[i])
        {
          work.litLayers += layer.lit && (!layer.sprites.empty() || !layer.emissiveSprites.empty());
          work.lights += static_cast<int>(layer.lights.size());
          work.lightSprites += static_cast<int>(layer.lightSprites.size());
        }
      }
      if (std::fclose(file) != 0)
        work.recorded = -1;
    }

    static FramePlan Plan(std::FILE *file, const Layers &layers, PlanState &state)
    {
      FramePlan plan(file, state);
      plan.Textures(layers);
      for (size_t i = 0; i < layers.size(); ++i)
        plan.Layer(i, layers[i]);
      return plan;
    }

    DirectVantor::RenderContext &m_renderer;
    FillCount m_fill;
    Layers m_warmUp;
    std::deque<Layers> m_timed;  // the renderer appends to the last while it is drawn
    PlanState m_blocks;          // what the blocks taken so far leave for the next
    bool m_warmUpWritten = false;
    int m_lightsDrawn = 0;
    bool m_timing = false;
  };

  // The two served peers of a figure (LovePeer.h), one with each heap
  // (PeerHeap), started together, kept for the whole figure and asked for
  // each block in the order of its turn (PeerOrder: the block's number), so
  // that neither always runs right after ours.
  class ServedPeers
  {
  public:
    // `arguments`: the scene, "" for frame files or "sprites N".
    explicit ServedPeers(const std::string &arguments, const std::string &peer = "bench/love")
      : m_users(arguments, PeerHeap::AsLoveUsersRunIt, peer), m_ours(arguments, PeerHeap::OurSettings, peer)
    {
    }

    ServedPeer &Peer(PeerHeap heap) { return heap == PeerHeap::OurSettings ? m_ours : m_users; }

    void Load(const std::string &path, bool grouped = false)
    {
      for (PeerHeap heap : kPeerHeaps)
        Peer(heap).Load(path, grouped);
    }

    void Warm(int frames)
    {
      for (PeerHeap heap : kPeerHeaps)
        Peer(heap).Warm(frames);
    }

    // Each peer in the turn's order draws `frames` frames timed, into the
    // block's peer runs. Not still: the block's own frames (work.frames of
    // them), each once and in order, their fill summed as ours is. Still:
    // the one frame of a still scene, whose fill work.ours is, drawn
    // `frames` times (each replayed frame the file's first), its fill a
    // frame's: the run counts as that one frame when every frame was it.
    void Run(SameWork &work, int turn, int frames, bool still)
    {
      int place = 0;
      for (PeerHeap heap : PeerOrder(turn))
      {
        const BlockResult result = Peer(heap).Run(frames);
        SameWork::PeerRun &run = work.Peer(heap);
        run.place = ++place;
        run.load = result.load;
        run.ms = result.ms;
        if (result.ms <= 0.0 || result.frames != frames)
        {
          run.ms = -1.0;
          continue;
        }
        if (!still)
        {
          run.fill = {result.drawnPixels / kScreen, result.clearedPixels / kScreen};
          run.frames = static_cast<int>(result.replayed.size());
          run.inOrder = result.ReplayedInOrder(work.frames);
          continue;
        }
        bool theFrame = true;
        for (const ReplayedFrame &replayed : result.replayed)
          theFrame = theFrame && replayed.index == 0;
        theFrame = theFrame && (result.replayed.empty() || static_cast<int>(result.replayed.size()) == frames);
        run.fill = {result.drawnPixels / kScreen / frames, result.clearedPixels / kScreen / frames};
        run.frames = theFrame ? 1 : 0;
        run.inOrder = theFrame;
      }
    }

  private:
    ServedPeer m_users, m_ours;
  };

  // One frame `drawFrame` draws, after the one before it, recorded with its
  // fill and replayed by LÖVE with the same passes: for a still scene, whose
  // frames are alike, which the peer replays as many times as it needs.
  template <class DrawFrame>
  SameWork LoveSameWork(DirectVantor::RenderContext &renderer, DrawFrame drawFrame, const std::string &name, int turn,
                        bool grouped = false)
  {
    FrameRecording recording(renderer);
    recording.Begin(false);
    drawFrame();
    recording.End();
    recording.Begin(true);
    drawFrame();
    recording.End();
    return recording.Replay(name, turn, grouped);
  }

  // One full-screen textured write (no blend) into a 1920x1080 target, timed
  // as the frame is: many in a row, the device drained once at the end, so a
  // pass costs what it costs inside a frame.
  inline double TexturedPassMs(DirectVantor::RenderContext &renderer)
  {
    Platform::GpuDeviceContext *context = renderer.GetImmediateContext();
    const DirectVantor::RenderTarget *source = renderer.GetRenderTarget(renderer.GetLightTarget());
    if (!context || !source)
      return -1.0;
    constexpr int kPasses = 120;
    Platform::CommonStates states(renderer.GetDevice());
    Platform::SpriteBatch batch(renderer.GetDevice(), context);
    renderer.SetRenderTarget(renderer.GetLayerTarget());
    renderer.SetViewport(0.0f, 0.0f, 1920.0f, 1080.0f);
    context->Finish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i)
    {
      batch.Begin(Platform::SpriteSortMode::Deferred, states.Opaque());
      batch.Draw(source->shaderResourceView.get(), {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
      batch.End();
    }
    context->Finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    renderer.SetBackBufferTarget();
    return ms / kPasses;
  }

  // "load 12.34 (run first)": a peer run's own load and its place in its pair.
  inline std::string RunLoad(double load, int place)
  {
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f before it, run %s of the two", load,
                  place == 1 ? "first" : place == 2 ? "second" : "alone");
    return text;
  }
}
