#include "engine/debug/RepeatedLines.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/debug/TraceLog.h"

namespace Framework
{
  RepeatedLines *g_RepeatedLines = nullptr;

  namespace
  {
    // Kinds are the code's own texts, which hold none of these bytes.
    constexpr char kTextMark = '\0';
    constexpr char kShapeMark = '\1';
    constexpr char kSharedMark = '\2';

    // FNV-1a: the same hashes on every run, so the same lines are written.
    constexpr std::uint64_t kBasis = 14695981039346656037ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    // A shape's hashes start elsewhere, so a shape is never taken for a text.
    constexpr std::uint64_t kShapeBasis = kBasis ^ 0x9e3779b97f4a7c15ull;

    std::uint64_t Mix(std::uint64_t hash, char byte)
    {
      return (hash ^ static_cast<unsigned char>(byte)) * kPrime;
    }

    std::uint64_t HashOf(std::string_view text)
    {
      std::uint64_t hash = kBasis;
      for (char c : text)
        hash = Mix(hash, c);
      return hash;
    }

    // The hash of the text with every run of digits made one '#': a message
    // with a counter or a name with a number in it has the same shape each
    // time. Shaped before it is cut, so a longer number does not push a
    // different part of the text into the part kept.
    std::uint64_t ShapeHashOf(std::string_view text)
    {
      text = text.substr(0, 4 * RepeatedLines::s_textKept);
      std::uint64_t hash = kShapeBasis;
      std::size_t made = 0;
      bool inDigits = false;
      for (char c : text)
      {
        if (made >= RepeatedLines::s_textKept)
          break;
        const bool digit = c >= '0' && c <= '9';
        if (digit && inDigits)
          continue;
        inDigits = digit;
        hash = Mix(hash, digit ? '#' : c);
        ++made;
      }
      return hash;
    }

    std::string Shown(std::string_view text)
    {
      const std::string_view kept = text.substr(0, RepeatedLines::s_textKept);
      return std::string(kept) + (kept.size() < text.size() ? "..." : "");
    }
  }

  RepeatedLines::RepeatedLines() { g_RepeatedLines = this; }

  RepeatedLines::~RepeatedLines()
  {
    SummarizeAll();
    if (g_RepeatedLines == this)
      g_RepeatedLines = nullptr;
  }

  RepeatedLines::Line &RepeatedLines::Made(std::string key, const std::string &kind, Origin origin, std::string what,
                                           int shown)
  {
    Line line(shown);
    line.m_kind = kind;
    line.m_what = std::move(what);
    line.m_origin = origin;
    line.m_lastSummary = m_frame;
    return m_lines.emplace(std::move(key), std::move(line)).first->second;
  }

  RepeatedLines::Seen *RepeatedLines::Find(Kind &kind, std::uint64_t hash)
  {
    auto found = kind.m_seen.find(hash);
    if (found == kind.m_seen.end())
      return nullptr;
    if (m_frame - found->second.m_last >= s_summaryFrames)
    {
      // Not seen lately: forgotten, and news when it comes.
      kind.m_seen.erase(found);
      return nullptr;
    }
    return &found->second;
  }

  void RepeatedLines::Remember(Kind &kind, std::uint64_t hash, bool written)
  {
    auto found = kind.m_seen.find(hash);
    if (found == kind.m_seen.end())
    {
      if (kind.m_seen.size() >= s_seenPerKind)
      {
        // Full: what was not seen lately goes, once a frame at most, so a
        // flood of new texts costs no more than one pass a frame.
        if (kind.m_lastPurge != m_frame)
        {
          kind.m_lastPurge = m_frame;
          for (auto it = kind.m_seen.begin(); it != kind.m_seen.end();)
            it = m_frame - it->second.m_last >= s_summaryFrames ? kind.m_seen.erase(it) : std::next(it);
        }
        // Still full of what was seen lately: this one is not remembered,
        // and is news again when it comes (within what the kind writes).
        if (kind.m_seen.size() >= s_seenPerKind)
          return;
      }
      found = kind.m_seen.emplace(hash, Seen{}).first;
    }
    else if (m_frame - found->second.m_last >= s_summaryFrames)
      found->second = Seen{};
    found->second.m_last = m_frame;
    found->second.m_written = found->second.m_written || written;
  }

  void RepeatedLines::OpenPeriod(Kind &kind)
  {
    if (m_frame - kind.m_periodStart < s_summaryFrames)
      return;
    kind.m_periodStart = m_frame;
    kind.m_newWritten = 0;
    kind.m_newShapesWritten = 0;
    // What was not seen lately is forgotten once a period, so what is kept
    // follows what comes now.
    for (auto it = kind.m_seen.begin(); it != kind.m_seen.end();)
      it = m_frame - it->second.m_last >= s_summaryFrames ? kind.m_seen.erase(it) : std::next(it);
  }

  bool RepeatedLines::Count(int level, Kind &kind, const std::string &kindText, std::uint64_t shape,
                            std::string_view text)
  {
    std::string key = kindText + kShapeMark;
    for (int byte = 0; byte < 8; ++byte)
      key += static_cast<char>(shape >> (8 * byte));
    auto found = m_lines.find(key);
    Line *line = nullptr;
    if (found != m_lines.end())
      line = &found->second;
    else
    {
      // A shape has a count of its own when a text of it was written lately
      // (the next numbers of a counter, say), while the kind has room.
      const Seen *shapeSeen = Find(kind, shape);
      if (shapeSeen && shapeSeen->m_written && kind.m_shapes < s_shapesPerKind)
      {
        ++kind.m_shapes;
        line = &Made(std::move(key), kindText, Origin::Shape,
                     kindText + ": " + Shown(text) + " (and others of its shape)", 0);
      }
      else
      {
        key = kindText + kSharedMark;
        found = m_lines.find(key);
        line = found != m_lines.end()
                 ? &found->second
                 : &Made(std::move(key), kindText, Origin::Shared, kindText + " (of other texts)", 0);
      }
    }
    line->m_level = level;
    line->m_lastTaken = m_frame;
    // Shown none: only counted.
    return line->m_report.Take();
  }

  bool RepeatedLines::Take(int level, const char *kind, std::string_view text)
  {
    const std::string_view kept = text.substr(0, s_textKept);
    const std::string kindText = kind ? kind : "";
    std::string key = kindText + kTextMark + std::string(kept);
    auto found = m_lines.find(key);
    Line *line = nullptr;
    if (found != m_lines.end())
      line = &found->second;
    else if (text.empty())
      line = &Made(std::move(key), kindText, Origin::Kind, kindText, RepeatReport::s_defaultShown);
    if (line)
    {
      line->m_level = level;
      line->m_lastTaken = m_frame;
      return line->m_report.Take();
    }

    // A text with no count of its own. Written lately: counted.
    Kind &texts = m_kinds[kindText];
    const std::uint64_t hash = HashOf(kept);
    const std::uint64_t shape = ShapeHashOf(text);
    Seen *seen = Find(texts, hash);
    if (seen && seen->m_written)
    {
      seen->m_last = m_frame;
      return Count(level, texts, kindText, shape, text);
    }

    // News: written while the kind's period has room for new texts, and
    // for a text of a shape not written lately, room again.
    OpenPeriod(texts);
    const Seen *shapeSeen = Find(texts, shape);
    const bool newShape = !shapeSeen || !shapeSeen->m_written;
    bool write = false;
    if (texts.m_newWritten < s_newPerPeriod)
    {
      ++texts.m_newWritten;
      write = true;
    }
    else if (newShape && texts.m_newShapesWritten < s_newPerPeriod)
    {
      ++texts.m_newShapesWritten;
      write = true;
    }
    auto held = std::find_if(texts.m_held.begin(), texts.m_held.end(),
                             [hash](const HeldText &h) { return h.m_hash == hash; });
    if (write)
    {
      if (held != texts.m_held.end())
        texts.m_held.erase(held);
      Remember(texts, hash, true);
      Remember(texts, shape, true);
      if (texts.m_texts >= s_textsPerKind)
        return true;
      // A count of its own: written the first few times, then counted.
      ++texts.m_texts;
      Line &made =
          Made(std::move(key), kindText, Origin::Text, kindText + ": " + Shown(text), RepeatReport::s_defaultShown);
      made.m_level = level;
      made.m_lastTaken = m_frame;
      return made.m_report.Take();
    }
    if (seen || held != texts.m_held.end())
    {
      // It came again before the kind had room: it is no one-off, and is
      // written when it comes in a period with room; a place to hold a text
      // is for one that may not come again, and this one is remembered so
      // that it is not held again. Both times are counted.
      if (seen)
        seen->m_last = m_frame;
      else
        Remember(texts, hash, false);
      if (held != texts.m_held.end())
      {
        texts.m_held.erase(held);
        Count(level, texts, kindText, shape, text);
      }
      return Count(level, texts, kindText, shape, text);
    }
    // First come, past the room of the period: a text of a new shape is held
    // and written when the next period begins; any other is counted (and not
    // remembered: it is counted the same way when it comes again).
    if (newShape && texts.m_held.size() < static_cast<std::size_t>(s_heldPerKind))
    {
      texts.m_held.push_back(HeldText{hash, shape, m_frame, level, Shown(text)});
      return false;
    }
    return Count(level, texts, kindText, shape, text);
  }

  void RepeatedLines::WriteHeld(const std::string &kindText, Kind &kind, bool all)
  {
    std::size_t written = 0;
    for (; written < kind.m_held.size(); ++written)
    {
      if (kind.m_newWritten < s_newPerPeriod)
        ++kind.m_newWritten;
      else if (kind.m_newShapesWritten < s_newPerPeriod)
        ++kind.m_newShapesWritten;
      else if (!all)
        break;
      const HeldText &held = kind.m_held[written];
      Trace(held.m_level, "%s: %s (held back %llu frames: more new texts of the kind came than are written at once)",
            kindText.c_str(), held.m_text.c_str(), static_cast<unsigned long long>(m_frame - held.m_frame));
      Remember(kind, held.m_hash, true);
      Remember(kind, held.m_shape, true);
    }
    kind.m_held.erase(kind.m_held.begin(), kind.m_held.begin() + static_cast<std::ptrdiff_t>(written));
  }

  void RepeatedLines::Summarize(Line &line, bool goesOn)
  {
    line.m_report.Summarize(line.m_level, line.m_what, goesOn ? " so far, and they go on" : "");
    line.m_lastSummary = m_frame;
  }

  void RepeatedLines::EndFrame()
  {
    ++m_frame;
    // A new period for a kind that holds texts back: they are written first.
    for (auto &[kindText, kind] : m_kinds)
      if (!kind.m_held.empty() && m_frame - kind.m_periodStart >= s_summaryFrames)
      {
        OpenPeriod(kind);
        WriteHeld(kindText, kind, false);
      }
    for (auto it = m_lines.begin(); it != m_lines.end();)
    {
      Line &line = it->second;
      const std::uint64_t quiet = m_frame - line.m_lastTaken;
      if (line.m_report.HeldBack() > 0)
      {
        if (quiet >= s_quietFrames)
          Summarize(line, false);
        else if (m_frame - line.m_lastSummary >= s_summaryFrames)
          Summarize(line, true);
        ++it;
      }
      else if (quiet >= s_summaryFrames)
      {
        // Long quiet, and nothing left to say: when it comes again it is
        // news, and written in full.
        if (line.m_origin == Origin::Text)
          --m_kinds[line.m_kind].m_texts;
        else if (line.m_origin == Origin::Shape)
          --m_kinds[line.m_kind].m_shapes;
        it = m_lines.erase(it);
      }
      else
        ++it;
    }
  }

  void RepeatedLines::SummarizeAll()
  {
    for (auto &[kindText, kind] : m_kinds)
      WriteHeld(kindText, kind, true);
    for (auto &[key, line] : m_lines)
      Summarize(line, false);
  }

  std::size_t RepeatedLines::Held() const
  {
    std::size_t held = 0;
    for (const auto &[kindText, kind] : m_kinds)
      held += kind.m_held.size();
    return held;
  }

  std::size_t RepeatedLines::Remembered() const
  {
    std::size_t remembered = 0;
    for (const auto &[kindText, kind] : m_kinds)
      remembered += kind.m_seen.size();
    return remembered;
  }

  bool TakeRepeatedLine(int level, const char *kind, std::string_view text)
  {
    return g_RepeatedLines ? g_RepeatedLines->Take(level, kind, text) : true;
  }
}
