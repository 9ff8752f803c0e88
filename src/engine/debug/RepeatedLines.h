#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/debug/RepeatReport.h"

namespace Framework
{
  // The count that every line passes which a script, or the game acting on
  // what a script or a file set up, can have written without end: the same
  // report asked for in a loop, or on every frame. One designer's mistake in
  // a hook would otherwise write a line a frame and bury every other line.
  //
  // A line is known by its kind (fixed text of the code that writes it) and
  // its key: where it comes from (the place in the scripts, or the type or
  // archetype the code names). A place not heard from lately is written in
  // full at once; one that goes on is written the first few times and then
  // counted, whatever its texts say. Its count is written every few seconds
  // of frames while it goes on, a second after it stops, and at a level's
  // change and the engine's end. Time is counted in frames, never read from
  // a clock, so what is written follows what the game did.
  //
  // What it keeps is bounded: a kind keeps a fixed number of places, the one
  // heard from least lately forgotten first, and writes a fixed number of
  // new places a count period (and fewer in one frame); the places past
  // those share the kind's one count until there is room for them.
  class RepeatedLines
  {
  public:
    // At 60 frames a second: a count every five seconds while a line goes
    // on, and one a second after it last came. A place quiet for a count
    // period is forgotten: when it comes again it is written in full.
    static constexpr std::uint64_t s_summaryFrames = 300;
    static constexpr std::uint64_t s_quietFrames = 60;
    // The places a kind keeps.
    static constexpr std::size_t s_placesPerKind = 256;
    // The new places a kind writes in full per count period, and in one
    // frame: a burst of new places (many scripts failing as a level starts,
    // or a script failing in a loop through chunks of its own) leaves room
    // for what comes after it.
    static constexpr int s_newPerPeriod = 128;
    static constexpr int s_newPerFrame = 64;
    // The part of a key that tells it apart.
    static constexpr std::size_t s_keyKept = 200;

    // Publishes itself as the engine's count, as the trace log does.
    RepeatedLines();
    // Writes every count not written yet.
    ~RepeatedLines();
    RepeatedLines(const RepeatedLines &) = delete;
    RepeatedLines &operator=(const RepeatedLines &) = delete;

    // Counts one line of the kind from the place the key names (none: the
    // kind is one place); true when it is to be written in full, by the
    // caller, as it always was.
    bool Take(int level, const char *kind, std::string_view key = {});
    // One frame has passed.
    void EndFrame();
    // Writes every count not written yet.
    void SummarizeAll();

    // The places kept now, of every kind (each bounded per kind).
    std::size_t Tracked() const;

  private:
    struct Line
    {
      explicit Line(int shown = RepeatReport::s_defaultShown) : m_report(shown) {}
      std::string m_key;
      std::uint64_t m_hash = 0;
      int m_level = 0;
      // Written in full since it came: it has a count of its own. Until then
      // it is counted with the kind's others.
      bool m_written = false;
      RepeatReport m_report;
      std::uint64_t m_lastTaken = 0;
      std::uint64_t m_lastSummary = 0;
    };

    // The keys' own hash is well mixed already.
    struct KeyHash
    {
      std::size_t operator()(std::uint64_t hash) const { return static_cast<std::size_t>(hash); }
    };

    struct Kind
    {
      std::string m_name;
      // The one heard from most lately first.
      std::list<Line> m_lines;
      // By the hash of the key: two keys of one hash are one place.
      std::unordered_map<std::uint64_t, std::list<Line>::iterator, KeyHash> m_byKey;
      // The count of the places past what the period writes.
      Line m_others{0};
      std::uint64_t m_periodStart = 0;
      int m_newWritten = 0;
      std::uint64_t m_frameOfNew = 0;
      int m_newThisFrame = 0;
    };

    Kind &KindOf(const char *name);
    // Whether the kind may write one more new place now; it is counted.
    bool Room(Kind &kind);
    // A record for a new place, the one heard from least lately making room.
    Line &Keep(Kind &kind, std::string_view key, std::uint64_t hash);
    void Summarize(const Kind &kind, Line &line, bool goesOn);
    // Writes its count now if it is due.
    void SummarizeIfDue(const Kind &kind, Line &line);
    void Forget(Kind &kind, std::list<Line>::iterator line);

    // Ordered, so the counts of one frame are written in the same order on
    // every run.
    std::map<std::string, Kind, std::less<>> m_kinds;
    // The kind taken last: a flood is of one kind.
    Kind *m_lastKind = nullptr;
    const char *m_lastKindName = nullptr;
    std::uint64_t m_frame = 0;
  };

  extern RepeatedLines *g_RepeatedLines;

  // RepeatedLines::Take on the engine's count; with none (tools, and code
  // running before or after the engine) every line is written.
  bool TakeRepeatedLine(int level, const char *kind, std::string_view key = {});
}
