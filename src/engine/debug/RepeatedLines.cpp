#include "engine/debug/RepeatedLines.h"

#include <iterator>

namespace Framework
{
  RepeatedLines *g_RepeatedLines = nullptr;

  RepeatedLines::RepeatedLines() { g_RepeatedLines = this; }

  RepeatedLines::~RepeatedLines()
  {
    SummarizeAll();
    if (g_RepeatedLines == this)
      g_RepeatedLines = nullptr;
  }

  RepeatedLines::Kind &RepeatedLines::KindOf(const char *name)
  {
    const std::string_view text = name ? name : "";
    auto found = m_kinds.find(text);
    if (found == m_kinds.end())
    {
      found = m_kinds.emplace(std::string(text), Kind{}).first;
      found->second.m_name = found->first;
    }
    return found->second;
  }

  bool RepeatedLines::Take(int level, const char *kindName, std::string_view key)
  {
    Kind &kind = KindOf(kindName);
    key = key.substr(0, s_keyKept);
    auto found = kind.m_byKey.find(key);
    if (found != kind.m_byKey.end())
      kind.m_lines.splice(kind.m_lines.begin(), kind.m_lines, found->second);
    else if (kind.m_lines.size() >= s_placesPerKind)
    {
      // The place heard from least lately makes room: its count is written,
      // and its record serves the new place, so a flood of new places
      // allocates nothing.
      auto oldest = std::prev(kind.m_lines.end());
      Summarize(kind, *oldest, false);
      auto node = kind.m_byKey.extract(oldest->m_key);
      kind.m_lines.splice(kind.m_lines.begin(), kind.m_lines, oldest);
      Line &line = *oldest;
      line.m_key.assign(key.data(), key.size());
      line.m_written = false;
      line.m_report = RepeatReport();
      line.m_lastSummary = m_frame;
      node.key() = line.m_key;
      kind.m_byKey.insert(std::move(node));
    }
    else
    {
      Line &made = kind.m_lines.emplace_front();
      made.m_key = key;
      made.m_lastSummary = m_frame;
      kind.m_byKey.emplace(made.m_key, kind.m_lines.begin());
    }
    Line &line = kind.m_lines.front();
    line.m_level = level;
    line.m_lastTaken = m_frame;
    if (!line.m_written)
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
      if (kind.m_newWritten >= s_newPerPeriod || kind.m_newThisFrame >= s_newPerFrame)
      {
        kind.m_others.m_level = level;
        kind.m_others.m_lastTaken = m_frame;
        return kind.m_others.m_report.Take();
      }
      ++kind.m_newWritten;
      ++kind.m_newThisFrame;
      line.m_written = true;
    }
    return line.m_report.Take();
  }

  void RepeatedLines::Summarize(const Kind &kind, Line &line, bool goesOn)
  {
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
    if (m_frame - line.m_lastTaken >= s_quietFrames)
      Summarize(kind, line, false);
    else if (m_frame - line.m_lastSummary >= s_summaryFrames)
      Summarize(kind, line, true);
  }

  void RepeatedLines::Forget(Kind &kind, std::list<Line>::iterator line)
  {
    kind.m_byKey.erase(line->m_key);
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
