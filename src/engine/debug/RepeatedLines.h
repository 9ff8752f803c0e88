#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // message). A text not written lately is news: it is written at once, as
  // long as the kind has not written its few new texts of this count period;
  // past them a text of a shape not written lately (digits aside: another
  // message, not the next number of a counter) is still written at once, up
  // to as many again, and past those it is held back and written, marked
  // late, when the next period begins (within a few seconds of frames), at
  // the latest at the end. A text written lately is counted. A text with a
  // count of its own is written the first few times and then counted; the
  // count is written while it goes on (every few seconds of frames), when it
  // stops, and at the end (a level's change, the engine's end). Time is
  // counted in frames, never read from a clock, so what is written follows
  // what the game did.
  //
  // What it keeps is bounded: per kind a few texts with a count of their
  // own (each cut), a few shapes and one count for the rest, the hashes of
  // the texts and shapes written lately, and a few texts held back;
  // so a script raising a new message every frame, or many scripts each
  // raising its own, grows nothing past that and writes a bounded number of
  // lines per period.
  class RepeatedLines
  {
  public:
    // At 60 frames a second: a count every five seconds while a line goes
    // on, and one a second after it last came. A count period of a kind's
    // new texts is as long as the count of a line that goes on.
    static constexpr std::uint64_t s_summaryFrames = 300;
    static constexpr std::uint64_t s_quietFrames = 60;
    // Texts of one kind with a count of their own; past them, texts of one
    // shape (their digits aside) share a count, up to as many shapes; the
    // rest of the kind share one count.
    static constexpr int s_textsPerKind = 8;
    static constexpr int s_shapesPerKind = 8;
    // New texts a kind writes at once per count period, and as many again of
    // a shape not written lately.
    static constexpr int s_newPerPeriod = 8;
    // New texts of a new shape a kind holds back to write when the next
    // period begins; past them they are only counted.
    static constexpr int s_heldPerKind = 8;
    // The hashes a kind remembers: of texts written (and of those that came
    // again while held back) and of the shapes written. One not seen for
    // s_summaryFrames frames is forgotten, and news when it comes again.
    static constexpr std::size_t s_seenPerKind = 256;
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
    // Writes every count held back, and every text held back.
    void SummarizeAll();

    // The lines known now (bounded by the kinds in the code).
    std::size_t Tracked() const { return m_lines.size(); }
    // The texts held back to be written later, and the hashes remembered,
    // of every kind (each bounded per kind).
    std::size_t Held() const;
    std::size_t Remembered() const;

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
      explicit Line(int shown = RepeatReport::s_defaultShown) : m_report(shown) {}
      int m_level = 0;
      std::string m_kind;
      std::string m_what;
      Origin m_origin = Origin::Kind;
      RepeatReport m_report;
      std::uint64_t m_lastTaken = 0;
      std::uint64_t m_lastSummary = 0;
    };

    // A text or shape seen lately: whether a text of it was written, and
    // when it last came (for a shape: when a text of it was last written).
    struct Seen
    {
      std::uint64_t m_last = 0;
      bool m_written = false;
    };

    // A new text held back, to be written when the kind's next period begins.
    struct HeldText
    {
      std::uint64_t m_hash = 0;
      std::uint64_t m_shape = 0;
      std::uint64_t m_frame = 0;
      int m_level = 0;
      std::string m_text;
    };

    // What each kind of lines told apart by their texts holds now.
    struct Kind
    {
      int m_texts = 0;
      int m_shapes = 0;
      std::uint64_t m_periodStart = 0;
      int m_newWritten = 0;
      int m_newShapesWritten = 0;
      std::unordered_map<std::uint64_t, Seen> m_seen;
      std::uint64_t m_lastPurge = ~std::uint64_t(0);
      std::vector<HeldText> m_held;
    };

    void Summarize(Line &line, bool goesOn);
    Line &Made(std::string key, const std::string &kind, Origin origin, std::string what, int shown);
    void OpenPeriod(Kind &kind);
    // A text written lately, or a new one past what the kind writes: counted
    // by its shape's line, or with the rest of the kind.
    bool Count(int level, Kind &kind, const std::string &kindText, std::uint64_t shape, std::string_view text);
    Seen *Find(Kind &kind, std::uint64_t hash);
    void Remember(Kind &kind, std::uint64_t hash, bool written);
    // Writes the texts the kind held back, as many as its period's new
    // texts allow (or all, at the end); written, they are news no more.
    void WriteHeld(const std::string &kindText, Kind &kind, bool all);

    // Ordered, so the counts of one frame are written in the same order on
    // every run.
    std::map<std::string, Line> m_lines;
    std::map<std::string, Kind> m_kinds;
    std::uint64_t m_frame = 0;
  };

  extern RepeatedLines *g_RepeatedLines;

  // RepeatedLines::Take on the engine's count; with none (tools, and code
  // running before or after the engine) every line is written.
  bool TakeRepeatedLine(int level, const char *kind, std::string_view text = {});
}
