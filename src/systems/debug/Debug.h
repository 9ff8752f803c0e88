#pragma once

#include "engine/core/ISystem.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Framework
{
  struct AudioDebugData;
  struct PhysicsStatistics;
  class GamePadInput;

  // Whether the debug display reads its function keys. Off unless the program
  // was started with "-debug" or "-editor"; nothing in the display turns it on.
  extern bool g_DebugKeys;

  // One segment of the frame-time bar and its legend line.
  struct DebugTimingEntry
  {
    Vec4 m_colour;
    float m_barLength = 0.0f;
    float m_barEnd = 0.0f;
    float m_time = 0.0f;
    std::string m_name;
  };

  // Run-time statistics drawn over the finished frame: the frame rate (F2),
  // a stacked bar of the systems' update times (F3), and one page at a time
  // for audio (F9), graphics (F6, empty), input (F7) or physics (F11).
  class Debug : public ISystem
  {
  public:
    enum Page
    {
      PAGE_NONE = 0,
      PAGE_AUDIO = 1,
      PAGE_GRAPHICS = 2,
      PAGE_INPUT = 4,
      PAGE_PHYSICS = 5,
    };

    void Initialize() override;
    void Update(float) override {}
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "VantorDebug"; }

    int HandleDebugKeys();
    void DrawTimingBars();
    void BuildPageText(int page);
    // Brings the timing table up to date from a map of system name -> seconds.
    void RefreshTimings(const std::unordered_map<std::string, float *> &timings);

    // The first four characters of x written with "%f" (59.999998 -> "59.9").
    static std::string Cut4(double x);
    static std::string FormatFixed(double x);
    static std::string FormatUnsigned(unsigned n);
    static std::string FrameRateText(float fps);
    static std::string AudioPageText(const AudioDebugData &data, float audioSeconds);
    static std::string InputPageText(const GamePadInput &pad);
    static std::string PhysicsPageText(const PhysicsStatistics &statistics);
    static Vec4 EntryColour(size_t index);

    // The size of the picture the screen camera draws on, whatever the
    // window's size or letterbox: the overlay is laid out on it.
    static float PictureWidth();
    static float PictureHeight();
    // A rectangle in pixels of the picture: left, top, right, bottom.
    struct Area
    {
      float m_left = 0.0f, m_top = 0.0f, m_right = 0.0f, m_bottom = 0.0f;
    };
    // Where a line of the given extent starts: at its usual place, 200 from
    // the picture's left and 400 from its top, unless one of the areas
    // covers part of it; then the first place right along that line, then
    // along the lines below the areas' lower edges, that none covers and
    // the picture holds. The usual place when there is none.
    static Vec2 FreePlace(const Vec2 &extent, const std::vector<Area> &covered, float pictureWidth,
                          float pictureHeight);
    // The editor's open bars, in pixels of the picture.
    static std::vector<Area> BarAreas();
    // Where the frame-rate line of this text starts, in pixels of the picture.
    static Vec2 FrameRatePosition(const std::string &text, int font);
    // The frame-rate line is drawn at twice the size of the other texts, so
    // it can be read at a glance.
    static constexpr float s_frameRateTextSize = 20.0f;

    std::string m_pageText;
    int m_page = PAGE_NONE;
    int m_font = 0;
    ISystem *m_audio = nullptr;
    ISystem *m_graphics = nullptr;
    float *m_fps = nullptr;
    ISystem *m_input = nullptr;
    ISystem *m_physics = nullptr;

    bool m_showFrameRate = false;
    bool m_showTimings = false;
    int m_frameRateCounter = 31;
    int m_pageCounter = 31;
    int m_timingCounter = 61;
    // As many entries as there are timed systems; the coloured ones are drawn.
    std::vector<DebugTimingEntry> m_timings;
    size_t m_coloured = 0;
    float m_totalMs = 0.0f;
  };
}
