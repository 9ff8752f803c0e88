/*
 * Translates between enumeration values and their names, for lookups and for a quoted text form.
 * The constructor fills a vector, which gives names by value, and a map, which gives values by
 * name. Writing goes through the vector and reading through the map, so the two must agree.
 */
#include "modules/meta/Enum.h"

#include "engine/debug/TraceLog.h"

#include <cstring>

namespace Framework
{
  Enum::Enum(const char *name, const char *const *literals) : m_name(name ? name : "")
  {
    for (const char *const *literal = literals; literal && *literal; ++literal)
    {
      m_literals.push_back(*literal);
      // The size after the push less one is the literal's position: GameComponent, GameObject,
      // Abstract enter as 0, 1, 2.
      m_map[*literal] = static_cast<int>(m_literals.size()) - 1;
    }
    if (!m_literals.empty())
    {
      m_endMarker = m_literals.back();
      // The marker leaves the vector but stays in the map, so its name still reads as Count().
      m_literals.pop_back();
    }
  }

  int Enum::GetValue(const std::string &literal)
  {
    return m_map[literal];
  }

  bool Enum::HasLiteral(const std::string &literal) const
  {
    // find leaves the map unchanged, where operator[] in GetValue enters the name.
    return m_map.find(literal) != m_map.end();
  }

  const char *Enum::GetLiteral(int value) const
  {
    if (value >= 0 && value < Count())
      return m_literals[value].c_str();
    if (value == Count())
      return m_endMarker.c_str();
    Trace(TRACE_ERROR, "Enum %s has no literal for the value %d", m_name.c_str(), value);
    return nullptr;
  }

  bool Enum::WriteValue(TextSink &out, const char *typeName, int value) const
  {
    // Looked up before any output, so a failed lookup leaves no half-written line.
    const char *literal = GetLiteral(value);
    if (!literal)
      return false;
    out.Write(typeName, std::strlen(typeName));
    out.Write(" \"", 2);
    out.Write(literal, std::strlen(literal));
    out.Write("\"", 1);
    out.EndLine();
    return true;
  }

  int Enum::ReadLiteral(TextSource &in)
  {
    int c;
    while ((c = in.Get()) != EOF && c != '"')
    {
    }
    if (c == EOF)
    {
      Trace(TRACE_ERROR, "Enum %s: no quoted literal to read", m_name.c_str());
      return 0;
    }
    std::string literal;
    bool cut = false;
    while ((c = in.Get()) != EOF && c != '"')
    {
      if (literal.size() < MaxLiteral)
        literal += static_cast<char>(c);
      else
        cut = true;
    }
    if (cut)
      Trace(TRACE_WARNING, "Enum %s: literal longer than %d characters was cut to \"%s\"", m_name.c_str(), MaxLiteral,
            literal.c_str());
    return GetValue(literal);
  }
}
