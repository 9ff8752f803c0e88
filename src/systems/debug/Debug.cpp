/*
 * Turns the engine's timings and the debug data of other systems into text and bars drawn over the
 * finished frame. Initialize has to run once the engine can find those systems, since it stores
 * the pointers and the font that the later steps read. From then on MSG_AFTER_DRAW drives the
 * work: ReceiveMessage draws the frame rate and the timing bars, reads the keys, then builds and
 * draws the open page. The pages share one text, m_pageText, which BuildPageText fills. Counters
 * that start above their limit space out some of the refreshes, yet let the first draw refresh at
 * once.
 */
#include "systems/debug/Debug.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/TraceLog.h"
#include "platform/tweak/Tweak.h"
#include "renderer/RenderContext.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/audio/AudioDebugData.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/GamePadInput.h"
#include "systems/input/InputManager.h"
#include "systems/physics/PhysicsDebugData.h"

namespace Framework
{
  bool g_DebugKeys = false;

  namespace
  {
    // Key codes of the function keys the display answers to.
    constexpr unsigned VK_F2 = 113;
    constexpr unsigned VK_F3 = 114;
    constexpr unsigned VK_F6 = 117;
    constexpr unsigned VK_F7 = 118;
    constexpr unsigned VK_F9 = 120;
    constexpr unsigned VK_F11 = 122;

    // Colours of the first ten timing segments; every later one is cyan.
    const Vec4 s_entryColours[] = {
      {0.96f, 0.13f, 0.09f, 1.0f}, {0.21f, 0.49f, 0.78f, 1.0f}, {0.49f, 0.02f, 0.32f, 1.0f},
      {0.97f, 0.47f, 0.63f, 1.0f}, {0.27f, 0.78f, 0.78f, 1.0f}, {0.97f, 0.56f, 0.09f, 1.0f},
      {1.0f, 0.96f, 0.93f, 1.0f},  {1.0f, 0.5f, 0.25f, 1.0f},   {0.0f, 0.78f, 0.09f, 0.48f},
      {0.98f, 0.0f, 0.8f, 1.0f},
    };

    void DrawText(const std::string &text, float x, float y, float rotation, int font)
    {
      // Camera state 1 holds for this one string and goes back to 0 afterwards, so whatever draws
      // next does not inherit it.
      Surface::SetCamState(1);
      Surface::SetColorEx(1.0f, 1.0f, 1.0f, 1.0f);
      Surface::SetRotation(rotation);
      Surface::SetPos(x, y);
      Surface::DrawString(text.c_str(), 10.0f, 10.0f, font);
      Surface::SetCamState(0);
    }
  }

  std::string Debug::FormatFixed(double x)
  {
    char text[64];
    // A huge double needs over 300 digits with "%f"; snprintf then cuts the text at 63 characters
    // and still ends it with a null.
    std::snprintf(text, sizeof(text), "%f", x);
    return text;
  }

  std::string Debug::FormatUnsigned(unsigned n)
  {
    // Ten digits hold the largest 32-bit value, so 16 characters leave room for the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%u", n);
    return text;
  }

  // The cut drops digits and does not round: 123.456 gives "123." and -0.25 gives "-0.2", the sign
  // taking one place. A shorter text such as "inf" comes back whole.
  std::string Debug::Cut4(double x) { return FormatFixed(x).substr(0, 4); }

  std::string Debug::FrameRateText(float fps) { return "Current FPS: " + Cut4(fps) + "\n"; }

  Vec4 Debug::EntryColour(size_t index)
  {
    // The count follows the table, so a colour added there is used without a change here. With ten
    // rows, index 9 is the last one listed and 10 falls through to cyan.
    constexpr size_t listed = sizeof(s_entryColours) / sizeof(s_entryColours[0]);
    return index < listed ? s_entryColours[index] : Vec4(0.0f, 1.0f, 1.0f, 1.0f);
  }

  std::string Debug::AudioPageText(const AudioDebugData &data, float audioSeconds)
  {
    const Platform::Audio::BufferInfo &queue = data.m_bufferUsage.studioCommandQueue;
    const Platform::Audio::CpuUsage &cpu = data.m_cpuUsage;
    // Integer division writes megabytes of 1000000 bytes with one decimal, cut and not rounded:
    // 12345678 gives 12, then 123 % 10 = 3, so "12.3 mb".
    int bytes = data.m_peakMemory;
    return "Buffer Capacity: " + std::to_string(queue.capacity) + "\nBuffer Usage: " +
           std::to_string(queue.currentUsage) + "\nStream Load: " + Cut4(cpu.streamUsage) + "%\nUpdate Load: " +
           Cut4(cpu.updateUsage) + "%\nStudio Load: " + Cut4(cpu.studioUsage) + "%\nRAM Allocated: " +
           std::to_string(bytes / 1000000) + "." + std::to_string(bytes / 100000 % 10) +
           " mb\nChannels Playing: " + std::to_string(data.m_channelsPlaying) + "\nTotal Time Taken : " +
           Cut4(audioSeconds * 1000.0) + "ms\n";
  }

  std::string Debug::InputPageText(const GamePadInput &pad)
  {
    // The divisors are doubles, so the raw integers become fractions: a stick at 32767 reads
    // "1.00", one at -32768 reads "-1.0", and a trigger at 128 reads "0.50".
    const Platform::PadGamepad &g = pad.m_state.m_gamepad;
    return "LX: " + Cut4(g.m_thumbLX / 32767.0) + " LY: " + Cut4(g.m_thumbLY / 32767.0) + "\n" +
           "RX: " + Cut4(g.m_thumbRX / 32767.0) + " RY: " + Cut4(g.m_thumbRY / 32767.0) + "\n" +
           "Left Trigger " + Cut4(g.m_leftTrigger / 255.0) + " Right Trigger " + Cut4(g.m_rightTrigger / 255.0) +
           "\n";
  }

  std::string Debug::PhysicsPageText(const PhysicsStatistics &statistics)
  {
    return "Bodies: " + FormatUnsigned(static_cast<unsigned>(statistics.m_bodyCount)) + "\n Manifolds: " +
           FormatUnsigned(static_cast<unsigned>(statistics.m_manifoldCount));
  }

  // The screen camera draws in pixels of the letterboxed picture, so the
  // overlay is laid out on the picture's size rather than the window's: in a
  // letterboxed window or the editor's it stays where it belongs.
  float Debug::PictureWidth() { return static_cast<float>(Surface::GetScrW()); }
  float Debug::PictureHeight() { return static_cast<float>(Surface::GetScrH()); }

  Vec2 Debug::FreePlace(const Vec2 &extent, const std::vector<Area> &covered, float pictureWidth,
                        float pictureHeight)
  {
    // With an area from (0, 0) to (300, 500), a text of 380 by 30 collides at (200, 400) and moves
    // right to 300 + 16 = 316. If the area reached to 1000, x would be 1016 and the text would end
    // at 1396; on a picture 1280 wide the next line, 500 + 16 = 516, is tried from x = 200 again.
    constexpr float left = 200.0f, top = 400.0f, margin = 16.0f;
    std::vector<float> lines{top};
    for (const Area &area : covered)
      if (area.m_bottom + margin > top)
        lines.push_back(area.m_bottom + margin);
    // Ascending order tries the usual line first, since the lines added are all below it, and it
    // lets the loop stop at the first line that is too low.
    std::sort(lines.begin(), lines.end());
    for (float y : lines)
    {
      if (y + extent.y > pictureHeight)
        break;
      // Each area passed moves the line to its right, so no area moves it twice.
      float x = left;
      // A move past one area can land on another that was already checked in this pass, so the
      // passes repeat until one of them moves nothing.
      for (bool moved = true; moved;)
      {
        moved = false;
        for (const Area &area : covered)
          if (x < area.m_right && x + extent.x > area.m_left && y < area.m_bottom && y + extent.y > area.m_top)
          {
            x = area.m_right + margin;
            moved = true;
          }
      }
      if (x + extent.x <= pictureWidth)
        return Vec2(x, y);
    }
    return Vec2(left, top);
  }

  // An empty result, as when there is no bar module or renderer, makes FreePlace keep the usual
  // place if the picture has room for it.
  std::vector<Debug::Area> Debug::BarAreas()
  {
    std::vector<Area> areas;
    if (!g_AntTweak || !GRAPHICS || !GRAPHICS->GetRenderer())
      return areas;
    // Bars are placed in the window; the line is placed on the picture inside it.
    const DirectVantor::Viewport &picture = GRAPHICS->GetRenderer()->GetViewport();
    for (int i = 0; i < g_AntTweak->BarCount(); ++i)
    {
      AntTweak::TBar *bar = g_AntTweak->BarAt(static_cast<std::uint32_t>(i));
      // Bars marked for removal no longer count as cover, even while they are still in the list.
      if (!bar || !bar->m_bar || bar->m_remove)
        continue;
      const Platform::Tweak::BarInfo info = Platform::Tweak::GetBarInfo(bar->m_bar);
      Area area;
      // Window to picture: with the picture 60 pixels in from the window's left, a bar at x = 100
      // starts at 40. A bar over the letterbox margin gets a negative edge, which the overlap test
      // handles like any other.
      area.m_left = static_cast<float>(info.m_x) - picture.offsetX;
      area.m_top = static_cast<float>(info.m_y) - picture.offsetY;
      area.m_right = area.m_left + static_cast<float>(info.m_width);
      area.m_bottom = area.m_top + static_cast<float>(info.m_height);
      areas.push_back(area);
    }
    return areas;
  }

  // The editor's bars fill the top-left corner, over the frame rate's usual
  // place: there the line moves to where no bar hides it.
  Vec2 Debug::FrameRatePosition(const std::string &text, int font)
  {
    // The size passed here has to be the one ReceiveMessage draws with, or the space kept clear
    // would not fit the line. The fallback for "Current FPS: 59.9" and its line break, 18
    // characters, is 360 by 30.
    Vec2 extent = Surface::MeasureString(text.c_str(), s_frameRateTextSize, font);
    // Without a font's measure, a wide guess: the line is kept clear rather than exact.
    if (extent.x <= 0.0f || extent.y <= 0.0f)
      extent = Vec2(static_cast<float>(text.size()) * s_frameRateTextSize, s_frameRateTextSize * 1.5f);
    return FreePlace(extent, BarAreas(), PictureWidth(), PictureHeight());
  }

  void Debug::Initialize()
  {
    // The lookups below run once and the results are kept, so a system has to be registered before
    // this call to get a page. A null result is allowed: the code that uses these pointers tests
    // them first.
    if (!g_Engine)
      return;
    if ((m_audio = g_Engine->FindSystem("VantorAudio")))
      Trace(TRACE_DEBUG, "Debugger linked to Audio system");
    if ((m_graphics = g_Engine->FindSystem("VantorGraphics")))
    {
      Trace(TRACE_DEBUG, "Debugger linked to Graphics system");
      m_font = Surface::GetFontID("Helvetica");
    }
    m_input = g_Engine->FindSystem("VantorInput");
    m_physics = g_Engine->FindSystem("VantorPhysics");
    m_fps = g_Engine->m_framerate.GetFPS();
    Trace(TRACE_DEBUG, "Debugger linked to Framerate Controller");
  }

  // Returns the page to draw, including any change made by this call. With the keys off it leaves
  // both switches and the page as they are.
  int Debug::HandleDebugKeys()
  {
    if (!g_DebugKeys)
      return m_page;
    if (Keyboard::IsPressed(VK_F2))
      m_showFrameRate = !m_showFrameRate;
    if (Keyboard::IsPressed(VK_F3))
      m_showTimings = !m_showTimings;
    // The table is walked in order, so if two page keys are pressed together the later row wins:
    // F9 with F7 from no page ends on input. The key of the page already open closes it.
    const struct
    {
      unsigned key;
      int page;
    } pages[] = {{VK_F9, PAGE_AUDIO}, {VK_F6, PAGE_GRAPHICS}, {VK_F7, PAGE_INPUT}, {VK_F11, PAGE_PHYSICS}};
    for (const auto &entry : pages)
      if (Keyboard::IsPressed(entry.key))
        m_page = m_page == entry.page ? PAGE_NONE : entry.page;
    return m_page;
  }

  // Rewrites m_pageText for the given page. If the system is missing or hands back no data, the
  // text stays as it was; the graphics page has no text and falls to the default.
  void Debug::BuildPageText(int page)
  {
    switch (page)
    {
    case PAGE_AUDIO:
      // The static_cast checks nothing at run time, so the type named in each case must be the one
      // that system returns from GetDebugData.
      if (m_audio)
        if (auto *data = static_cast<AudioDebugData *>(m_audio->GetDebugData()))
        {
          float seconds = 0.0f;
          if (g_Engine)
          {
            // The timings are keyed by system name and hold pointers, so both a missing name and a
            // null pointer have to be ruled out; either leaves 0 seconds.
            const auto &timings = g_Engine->m_framerate.GetTimings();
            auto found = timings.find(m_audio->GetName());
            if (found != timings.end() && found->second)
              seconds = *found->second;
          }
          m_pageText = AudioPageText(*data, seconds);
        }
      break;
    case PAGE_INPUT:
      if (m_input)
        if (auto *pad = static_cast<GamePadInput *>(m_input->GetDebugData()))
          m_pageText = InputPageText(*pad);
      break;
    case PAGE_PHYSICS:
      if (m_physics)
        if (auto *statistics = static_cast<PhysicsStatistics *>(m_physics->GetDebugData()))
          m_pageText = PhysicsPageText(*statistics);
      break;
    default:
      break;
    }
  }

  void Debug::RefreshTimings(const std::unordered_map<std::string, float *> &timings)
  {
    // The sum has to be complete before the rows are filled, because a bar's length is its share
    // of it. Times of 0.002 and 0.006 give a total of 8 ms, lengths of 75 and 225 and ends at 75
    // and 300.
    float total = 0.0f;
    for (const auto &entry : timings)
      total += entry.second ? *entry.second : 0.0f;
    m_totalMs = total * 1000.0f;
    // Systems that join later get their own colour and segment too.
    if (m_timings.size() < timings.size())
      m_timings.resize(timings.size());
    // Colours belong to row positions and are set once, starting after the rows already coloured;
    // names and times are written again on each refresh, in the map's own order.
    for (size_t i = m_coloured; i < timings.size(); ++i)
      m_timings[i].m_colour = EntryColour(i);
    if (m_coloured < timings.size())
      m_coloured = timings.size();
    size_t i = 0;
    float end = 0.0f;
    for (const auto &entry : timings)
    {
      DebugTimingEntry &row = m_timings[i++];
      row.m_time = entry.second ? *entry.second : 0.0f;
      // A frame whose systems took no measurable time draws no bars.
      row.m_barLength = total > 0.0f ? row.m_time / total * 300.0f : 0.0f;
      // The running end includes this row's own length, which lets DrawTimingBars place a segment
      // without looking at its neighbours.
      end += row.m_barLength;
      row.m_barEnd = end;
      row.m_name = entry.first;
    }
  }

  void Debug::DrawTimingBars()
  {
    Surface::SetCamState(1);
    // The counter starts above the limit, so the first draw fills the table before the loop reads
    // it. The reset is followed by the increment below, which makes a refresh come every 31 draws.
    if (m_timingCounter > 30)
    {
      if (g_Engine)
        RefreshTimings(g_Engine->m_framerate.GetTimings());
      m_timingCounter = 0;
    }
    ++m_timingCounter;
    const float w = PictureWidth();
    const float h = PictureHeight();
    for (size_t i = 0; i < m_coloured && i < m_timings.size(); ++i)
    {
      const DebugTimingEntry &row = m_timings[i];
      // The alpha is fixed at 1, so the 0.48 stored with one of the colours does not make its bar
      // translucent.
      Surface::SetColorEx(row.m_colour.x, row.m_colour.y, row.m_colour.z, 1.0f);
      Surface::SetRotation(0.0f);
      // Subtracting the end stacks the segments leftwards from 4 pixels left of the middle: ends
      // of 75 and 300 put the first from -79 to -4 and the second from -304 to -79.
      Surface::DrawRect(w * 0.5f - row.m_barEnd - 4.0f, h * 0.25f - 16.0f, row.m_barLength, 24.0f);
      // The legend grows upwards, 16 pixels a row: on a picture 720 high the first line is at 132
      // and the second at 116, above the bar at 164.
      float y = h * 0.25f - 16.0f * static_cast<float>(i) - 48.0f;
      Surface::DrawRect(w * 0.5f - 296.0f, y, 16.0f, 16.0f);
      // The square carries the colour; the text is white, since some of the
      // colours (the dark purple) cannot be read on a dark picture.
      Surface::SetColorEx(1.0f, 1.0f, 1.0f, 1.0f);
      Surface::SetPos(w * 0.5f - 272.0f, y);
      std::string text = row.m_name + "   " + Cut4(row.m_time * 1000.0) + "ms";
      Surface::DrawString(text.c_str(), 10.0f, 10.0f, m_font);
    }
    Surface::SetColorEx(1.0f, 1.0f, 1.0f, 1.0f);
    Surface::SetPos(w * 0.5f - 296.0f, h * 0.25f - 16.0f);
    std::string total = Cut4(m_totalMs) + "ms";
    Surface::DrawString(total.c_str(), 10.0f, 10.0f, m_font);
    Surface::SetCamState(0);
  }

  void Debug::ReceiveMessage(Message *message)
  {
    // Other messages are ignored, so the counters below count finished draws and not messages.
    if (!message || message->m_id != MSG_AFTER_DRAW)
      return;
    if (m_showFrameRate)
    {
      // The counter renews the pointer to the rate; the text itself is built from the value behind
      // that pointer on each draw.
      if (m_frameRateCounter > 30)
      {
        if (g_Engine)
          m_fps = g_Engine->m_framerate.GetFPS();
        m_frameRateCounter = 0;
      }
      else
        ++m_frameRateCounter;
      std::string text = FrameRateText(m_fps ? *m_fps : 0.0f);
      const Vec2 at = FrameRatePosition(text, m_font);
      Surface::SetRotation(0.0f);
      Surface::SetCamState(1);
      Surface::SetPos(at.x, at.y);
      Surface::SetColorEx(1.0f, 1.0f, 1.0f, 1.0f);
      Surface::DrawString(text.c_str(), s_frameRateTextSize, s_frameRateTextSize, m_font);
      Surface::SetCamState(0);
    }
    if (m_showTimings)
      DrawTimingBars();
    // The keys are read after the two displays above, so F2 and F3 show their effect from the next
    // draw, while a page key acts in this one.
    const float w = PictureWidth();
    const float h = PictureHeight();
    // The audio and input pages sit a quarter of the width in from the left
    // edge: a quarter to the left of it would be off the picture. Every page
    // is drawn upright: on this picture's axes a half turn would put the
    // input page upside down.
    switch (HandleDebugKeys())
    {
    case PAGE_AUDIO:
      // The audio text is rebuilt at intervals and drawn from m_pageText in between. The counter
      // also runs while other pages are open.
      if (m_pageCounter > 30)
      {
        BuildPageText(PAGE_AUDIO);
        m_pageCounter = 0;
      }
      DrawText(m_pageText, w * 0.25f, h * 0.5f - 100.0f, 0.0f, m_font);
      break;
    case PAGE_GRAPHICS:
      if (m_graphics)
        m_graphics->GetDebugData();
      break;
    case PAGE_INPUT:
      // Rebuilt on each draw, without the counter, so the sticks and triggers are shown as they
      // move.
      BuildPageText(PAGE_INPUT);
      DrawText(m_pageText, w * 0.25f, h * 0.5f - 100.0f, 0.0f, m_font);
      break;
    case PAGE_PHYSICS:
      BuildPageText(PAGE_PHYSICS);
      DrawText(m_pageText, w * 0.5f, h * 0.5f - 100.0f, 0.0f, m_font);
      break;
    default:
      break;
    }
    ++m_pageCounter;
  }
}
