#include "engine/debug/RepeatedLines.h"

namespace Framework
{
  RepeatedLines *g_RepeatedLines = nullptr;

  namespace
  {
    // Kinds are the code's own texts, which hold none of these bytes.
    constexpr char kTextMark = '\0';
    constexpr char kShapeMark = '\1';
    constexpr char kSharedMark = '\2';

    // The text with every run of digits made one '#': a message with a
    // counter or a name with a number in it has the same shape each time.
    std::string ShapeOf(std::string_view text)
    {
      std::string shape;
      shape.reserve(text.size());
      for (std::size_t i = 0; i < text.size(); ++i)
      {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit)
          shape += text[i];
        else if (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')
          shape += '#';
      }
      return shape;
    }
  }

  RepeatedLines::RepeatedLines() { g_RepeatedLines = this; }

  RepeatedLines::~RepeatedLines()
  {
    SummarizeAll();
    if (g_RepeatedLines == this)
      g_RepeatedLines = nullptr;
  }

  bool RepeatedLines::Take(int level, const char *kind, std::string_view text)
  {
    const std::string_view kept = text.substr(0, s_textKept);
    const std::string kindText = kind ? kind : "";
    std::string key = kindText + kTextMark + std::string(kept);
    auto found = m_lines.find(key);
    if (found == m_lines.end() && !text.empty())
    {
      // A text of its own while the kind has room; past that, texts of one
      // shape share a count, and past those, the kind's texts all share one.
      // A script raising a new message every time fills the room once, and
      // a different message still has a count of its own, written at once.
      Texts &texts = m_textsOfKind[kindText];
      Origin origin = Origin::Text;
      if (texts.m_texts >= s_textsPerKind)
      {
        // Shaped before it is cut, so a longer number does not push a
        // different part of the text into the part kept.
        key = kindText + kShapeMark + ShapeOf(text.substr(0, 4 * s_textKept)).substr(0, s_textKept);
        origin = Origin::Shape;
        found = m_lines.find(key);
        if (found == m_lines.end() && texts.m_shapes >= s_textsPerKind)
        {
          key = kindText + kSharedMark;
          origin = Origin::Shared;
          found = m_lines.find(key);
        }
      }
      if (found == m_lines.end())
      {
        Line line;
        line.m_kind = kindText;
        line.m_origin = origin;
        const std::string shown = std::string(kept) + (kept.size() < text.size() ? "..." : "");
        if (origin == Origin::Text)
        {
          ++texts.m_texts;
          line.m_what = kindText + ": " + shown;
        }
        else if (origin == Origin::Shape)
        {
          ++texts.m_shapes;
          line.m_what = kindText + ": " + shown + " (and others of its shape)";
        }
        else
          line.m_what = kindText + " (of other texts)";
        line.m_lastSummary = m_frame;
        found = m_lines.emplace(std::move(key), std::move(line)).first;
      }
    }
    else if (found == m_lines.end())
    {
      Line line;
      line.m_kind = kindText;
      line.m_what = kindText;
      line.m_lastSummary = m_frame;
      found = m_lines.emplace(std::move(key), std::move(line)).first;
    }
    Line &line = found->second;
    line.m_level = level;
    line.m_lastTaken = m_frame;
    return line.m_report.Take();
  }

  void RepeatedLines::Summarize(Line &line, bool goesOn)
  {
    line.m_report.Summarize(line.m_level, line.m_what, goesOn ? " so far, and they go on" : "");
    line.m_lastSummary = m_frame;
  }

  void RepeatedLines::EndFrame()
  {
    ++m_frame;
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
        Texts &texts = m_textsOfKind[line.m_kind];
        if (line.m_origin == Origin::Text)
          --texts.m_texts;
        else if (line.m_origin == Origin::Shape)
          --texts.m_shapes;
        it = m_lines.erase(it);
      }
      else
        ++it;
    }
  }

  void RepeatedLines::SummarizeAll()
  {
    for (auto &[key, line] : m_lines)
      Summarize(line, false);
  }

  bool TakeRepeatedLine(int level, const char *kind, std::string_view text)
  {
    return g_RepeatedLines ? g_RepeatedLines->Take(level, kind, text) : true;
  }
}
