/*
 * Decides which repeated log lines are written and which are only counted. Take finds the kind,
 * then the place by the hash of its key, and asks that place's RepeatReport, or the kind's shared
 * m_others while the place has no line of its own. EndFrame advances m_frame, the clock the
 * periods here are measured against, and writes the counts that are due, so it must run once a
 * frame. m_lines and m_byKey describe the same places and must change together.
 */
#include "engine/debug/RepeatedLines.h"

#include <iterator>

namespace Framework
{
  RepeatedLines *g_RepeatedLines = nullptr;

  namespace
  {
    // FNV-1a, finished by a mix so that every bit of it picks a bucket.
    std::uint64_t HashOf(std::string_view key)
    {
      std::uint64_t hash = 14695981039346656037ull;
      for (char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
      hash ^= hash >> 32;
      hash *= 0x9e3779b97f4a7c15ull;
      return hash ^ (hash >> 29);
    }
  }

  RepeatedLines::RepeatedLines() { g_RepeatedLines = this; }

  RepeatedLines::~RepeatedLines()
  {
    // The counts go out through Trace, so a trace log that is still alive receives them; without
    // one they go to standard output.
    SummarizeAll();
    if (g_RepeatedLines == this)
      g_RepeatedLines = nullptr;
  }

  RepeatedLines::Kind &RepeatedLines::KindOf(const char *name)
  {
    // Kinds are the code's fixed texts: the one taken last is known by its
    // address.
    if (m_lastKind && name == m_lastKindName)
      return *m_lastKind;
    const std::string_view text = name ? name : "";
    auto found = m_kinds.find(text);
    if (found == m_kinds.end())
    {
      found = m_kinds.emplace(std::string(text), Kind{}).first;
      found->second.m_name = found->first;
    }
    // Kinds are not erased and map nodes do not move, so this pointer stays good while other kinds
    // are added.
    m_lastKind = &found->second;
    m_lastKindName = name;
    return found->second;
  }

  bool RepeatedLines::Room(Kind &kind)
  {
    if (m_frame - kind.m_periodStart >= s_summaryFrames)
    {
      kind.m_periodStart = m_frame;
      kind.m_newWritten = 0;
    }
    if (kind.m_frameOfNew != m_frame)
    {
      kind.m_frameOfNew = m_frame;
      kind.m_newThisFrame = 0;
    }
    // In a fresh period with 100 new places in one frame, 64 are let through and 36 refused; the
    // next frame can let through 64 more, and then the period's 128 are spent.
    if (kind.m_newWritten >= s_newPerPeriod || kind.m_newThisFrame >= s_newPerFrame)
      return false;
    ++kind.m_newWritten;
    ++kind.m_newThisFrame;
    return true;
  }

  RepeatedLines::Line &RepeatedLines::Keep(Kind &kind, std::string_view key, std::uint64_t hash)
  {
    if (kind.m_lines.size() < s_placesPerKind)
    {
      Line &made = kind.m_lines.emplace_front();
      made.m_key = key;
      made.m_hash = hash;
      made.m_lastSummary = m_frame;
      kind.m_byKey.emplace(hash, kind.m_lines.begin());
      return made;
    }
    // The place heard from least lately makes room: its count is written,
    // and its record serves the new place.
    auto oldest = std::prev(kind.m_lines.end());
    Summarize(kind, *oldest, false);
    // The node is taken out under the old hash, before m_hash changes. Its iterator stays valid
    // through the splice, so only the node's key has to be replaced.
    auto node = kind.m_byKey.extract(oldest->m_hash);
    kind.m_lines.splice(kind.m_lines.begin(), kind.m_lines, oldest);
    Line &line = *oldest;
    line.m_key.assign(key.data(), key.size());
    line.m_hash = hash;
    line.m_written = false;
    line.m_report = RepeatReport();
    line.m_lastSummary = m_frame;
    node.key() = hash;
    kind.m_byKey.insert(std::move(node));
    return line;
  }

  bool RepeatedLines::Take(int level, const char *kindName, std::string_view key)
  {
    Kind &kind = KindOf(kindName);
    // Cut before hashing, so keys that agree in their first 200 bytes are one place.
    key = key.substr(0, s_keyKept);
    const std::uint64_t hash = HashOf(key);
    Line *line = nullptr;
    auto found = kind.m_byKey.find(hash);
    if (found != kind.m_byKey.end())
    {
      kind.m_lines.splice(kind.m_lines.begin(), kind.m_lines, found->second);
      line = &*found->second;
      if (!line->m_written)
        line->m_written = Room(kind);
    }
    else
    {
      // A new place is kept while there is room for it: written when the
      // period has room, else kept (to be written when it comes again with
      // room) while the kind has places to spare.
      const bool written = Room(kind);
      if (written || kind.m_lines.size() < s_placesPerKind)
      {
        line = &Keep(kind, key, hash);
        line->m_written = written;
      }
    }
    if (!line || !line->m_written)
    {
      // A kept place that still waits for room has its own time moved as well, or EndFrame would
      // forget it while it goes on.
      kind.m_others.m_level = level;
      kind.m_others.m_lastTaken = m_frame;
      if (line)
        line->m_lastTaken = m_frame;
      // m_others is built to show 0 lines, so this returns false and just adds to the shared
      // count.
      return kind.m_others.m_report.Take();
    }
    line->m_level = level;
    line->m_lastTaken = m_frame;
    return line->m_report.Take();
  }

  void RepeatedLines::Summarize(const Kind &kind, Line &line, bool goesOn)
  {
    if (line.m_report.HeldBack() == 0)
      return;
    std::string what = kind.m_name;
    if (&line == &kind.m_others)
      what += " (of others)";
    else if (!line.m_key.empty())
      what += ": " + line.m_key;
    line.m_report.Summarize(line.m_level, what, goesOn ? " so far, and they go on" : "");
    line.m_lastSummary = m_frame;
  }

  void RepeatedLines::SummarizeIfDue(const Kind &kind, Line &line)
  {
    if (line.m_report.HeldBack() == 0)
      return;
    // A place first heard from at frame 1000 and then once a frame is written in full up to frame
    // 1004. When EndFrame reaches 1300 its summary is 300 frames old, and the 295 lines of frames
    // 1005 to 1299 go out as one count.
    if (m_frame - line.m_lastTaken >= s_quietFrames)
      Summarize(kind, line, false);
    else if (m_frame - line.m_lastSummary >= s_summaryFrames)
      Summarize(kind, line, true);
  }

  void RepeatedLines::Forget(Kind &kind, std::list<Line>::iterator line)
  {
    // The index entry goes first, because its hash is read from the record that the next line
    // destroys.
    kind.m_byKey.erase(line->m_hash);
    kind.m_lines.erase(line);
  }

  void RepeatedLines::EndFrame()
  {
    ++m_frame;
    for (auto &[name, kind] : m_kinds)
    {
      for (auto it = kind.m_lines.begin(); it != kind.m_lines.end();)
      {
        SummarizeIfDue(kind, *it);
        // Long quiet, and nothing left to say: when it comes again it is
        // news, and written in full.
        if (m_frame - it->m_lastTaken >= s_summaryFrames && it->m_report.HeldBack() == 0)
          Forget(kind, it++);
        else
          ++it;
      }
      SummarizeIfDue(kind, kind.m_others);
    }
  }

  void RepeatedLines::SummarizeAll()
  {
    // Only the held-back counts are reset: a place past its first five lines stays known and goes
    // on being counted.
    for (auto &[name, kind] : m_kinds)
    {
      for (Line &line : kind.m_lines)
        Summarize(kind, line, false);
      Summarize(kind, kind.m_others, false);
    }
  }

  std::size_t RepeatedLines::Tracked() const
  {
    std::size_t tracked = 0;
    for (const auto &[name, kind] : m_kinds)
      tracked += kind.m_lines.size();
    return tracked;
  }

  bool TakeRepeatedLine(int level, const char *kind, std::string_view key)
  {
    return g_RepeatedLines ? g_RepeatedLines->Take(level, kind, key) : true;
  }
}
