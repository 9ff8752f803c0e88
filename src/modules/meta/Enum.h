#pragma once

#include "modules/meta/TextStream.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Framework
{
  // A reflected enumeration: literal names in value order and the map from
  // names to values. The table it is built from ends with an end marker,
  // which maps to the number of real literals but is not one of them.
  class Enum
  {
  public:
    // `literals` is a null-terminated array; its last text is the end marker.
    Enum(const char *name, const char *const *literals);

    // The value of a literal. A literal the enumeration does not have is
    // entered with value 0 (and is known from then on) and reads as 0.
    int GetValue(const std::string &literal);
    bool HasLiteral(const std::string &literal) const;

    // The literal of a value below the count, the end marker's for the count
    // itself, and null (with a log line) for anything else.
    const char *GetLiteral(int value) const;

    const std::string &Name() const { return m_name; }
    const std::vector<std::string> &Literals() const { return m_literals; }
    int Count() const { return static_cast<int>(m_literals.size()); }
    const std::string &EndMarker() const { return m_endMarker; }

    // Text form: the type name, a blank, the literal in double quotes and a
    // line end. A value without a literal logs and writes nothing (returns
    // false).
    bool WriteValue(TextSink &out, const char *typeName, int value) const;

    // Reads the literal after the type header: skips to the next double
    // quote, takes the text up to the closing quote (at most 255 characters
    // are kept, the rest is skipped), consumes that quote and returns the
    // literal's value. Text that ends before the closing quote reads the
    // literal gathered so far; text without an opening quote logs and
    // reads as 0.
    int ReadLiteral(TextSource &in);

    static constexpr int MaxLiteral = 255;

  private:
    std::string m_name;
    std::vector<std::string> m_literals;
    std::unordered_map<std::string, int> m_map;
    std::string m_endMarker;
  };
}
