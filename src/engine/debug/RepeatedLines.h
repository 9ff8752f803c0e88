#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/debug/RepeatReport.h"

namespace Framework
{
  // The count that every line passes which a script, or the game acting on
  // what a script or a file set up, can have written without end: the same
  // report asked for in a loop, or on every frame. One designer's mistake in
  // a hook would otherwise write a line a frame and bury every other line.
  //
  // A line is known by its kind (fixed text of the code that writes it) and,
  // where lines of one kind are told apart, by its text (a Lua error's
  // message): a different text is written at once. Each is written the first
  // few times; the rest are counted, and the count is written while they go
  // on (every few seconds of frames), when they stop, and at the end (a
  // level's change, the engine's end). Time is counted in frames, never read
  // from a clock, so what is written follows what the game did.
  //
  // What it keeps is bounded: a few texts per kind, and each text cut, so a
  // script raising a new message every frame grows nothing.
  class RepeatedLines
  {
  public:
    // At 60 frames a second: a count every five seconds while a line goes
    // on, and one a second after it last came.
    static constexpr std::uint64_t s_summaryFrames = 300;
    static constexpr std::uint64_t s_quietFrames = 60;
    // Texts of one kind told apart; past them, texts of one shape (their
    // digits aside) share a count, as many shapes again; the rest of the
    // kind share one count.
    static constexpr int s_textsPerKind = 8;
    // The part of a text that tells it apart.
    static constexpr std::size_t s_textKept = 200;

    // Publishes itself as the engine's count, as the trace log does.
    RepeatedLines();
    // Writes what is still held back.
    ~RepeatedLines();
    RepeatedLines(const RepeatedLines &) = delete;
    RepeatedLines &operator=(const RepeatedLines &) = delete;

    // Counts one line of the kind (and text); true when it is to be written
    // in full, by the caller, as it always was.
    bool Take(int level, const char *kind, std::string_view text = {});
    // One frame has passed.
    void EndFrame();
    // Writes every count held back.
    void SummarizeAll();

    // The lines known now (bounded by the kinds in the code).
    std::size_t Tracked() const { return m_lines.size(); }

  private:
    // What a line is known by beyond its kind.
    enum class Origin
    {
      Kind,
      Text,
      Shape,
      Shared,
    };

    struct Line
    {
      int m_level = 0;
      std::string m_kind;
      std::string m_what;
      Origin m_origin = Origin::Kind;
      RepeatReport m_report;
      std::uint64_t m_lastTaken = 0;
      std::uint64_t m_lastSummary = 0;
    };

    void Summarize(Line &line, bool goesOn);

    // Ordered, so the counts of one frame are written in the same order on
    // every run.
    std::map<std::string, Line> m_lines;
    // The texts and shapes of each kind told apart now.
    struct Texts
    {
      int m_texts = 0;
      int m_shapes = 0;
    };
    std::map<std::string, Texts> m_textsOfKind;
    std::uint64_t m_frame = 0;
  };

  extern RepeatedLines *g_RepeatedLines;

  // RepeatedLines::Take on the engine's count; with none (tools, and code
  // running before or after the engine) every line is written.
  bool TakeRepeatedLine(int level, const char *kind, std::string_view text = {});
}
