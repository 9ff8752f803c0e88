/*
 * Reads and writes reflected values as text: a type word, then either a single value or a brace
 * block of member names, each followed by its own value. WriteBlock and ReadMembers walk a type's
 * members and hand each one to the hooks of its type, and the default hooks come back here for
 * nested blocks. Both share g_Serializer.m_depth, the number of open braces, and set it back on
 * leaving. While a ReadingFile exists, bad input is logged against the last entry of m_reading,
 * and loading carries on.
 */
#include "modules/serializer/Serializer.h"

#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/debug/Assert.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework
{
  Serializer g_Serializer;

  namespace
  {
    // Skips the type word of a value; the value itself follows.
    std::string ValueWord(File *file)
    {
      std::string word;
      file->ReadToken(word);
      // At the end of the file ReadToken leaves the word empty, so the caller sees an empty value
      // and reports it instead of parsing the type word.
      file->ReadToken(word);
      return word;
    }

    // The number a value word holds (a leading '+' allowed, as scanf takes
    // it). A word that is not wholly a number is reported and read as far
    // as it goes (0 when nothing fits), and loading goes on.
    template <typename T>
    T ReadNumber(const std::string &word, const char *what)
    {
      T value = 0;
      const char *begin = word.data();
      const char *end = word.data() + word.size();
      // from_chars takes no leading '+', so it is stepped over here: "+7" reads as 7.
      if (begin != end && *begin == '+')
        ++begin;
      auto [stop, error] = std::from_chars(begin, end, value);
      // "12abc" stops short of the end and gives 12; a number too large for T leaves value at its
      // initial 0. Both are reported, as is an empty word.
      if (error != std::errc() || stop != end || word.empty())
      {
        const std::string quoted = LogQuote(word, 40);
        g_Serializer.Repeated(TRACE_WARNING, "bad numbers", "Bad %s value %s in a file; read as 0 or its leading digits",
                              what, quoted.c_str());
        g_Serializer.Malformed("%s is no %s", quoted.c_str(), what);
      }
      return value;
    }
  }

  void Serializer::Malformed(const char *format, ...)
  {
    if (m_reading.empty() || m_reading.back().m_reported)
      return;
    // The flag belongs to this read's entry alone, so a file read from within another gets its own
    // line and does not use up the outer one's.
    m_reading.back().m_reported = true;
    char what[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof(what), format, args);
    va_end(args);
    Trace(TRACE_ERROR, "The %s file %s cannot be read as one: %s; what cannot be read is skipped",
          m_reading.back().m_kind, LogText(m_reading.back().m_path).c_str(), what);
  }

  bool Serializer::TakeRepeated(int level, const char *kind)
  {
    if (m_reading.empty())
      return TakeRepeatedLine(level, kind);
    // The first use of a kind creates its counter here. The level passed last is the one the
    // closing summary is logged at.
    Repeats &repeats = m_reading.back().m_repeats[kind];
    repeats.m_level = level;
    return repeats.m_report.Take();
  }

  bool Serializer::TakeRepeated(int level, const char *kind, const std::string &key)
  {
    if (m_reading.empty())
      return TakeRepeatedLine(level, kind, key);
    FileRead &read = m_reading.back();
    std::pair<std::string, std::string> written(kind, key);
    if (read.m_keysWritten.count(written))
      return false;
    // A file naming more things than any real file does: the rest are held
    // by the kind's count, so the read's lines stay few.
    if (read.m_keysWritten.size() >= s_keysPerRead)
      return TakeRepeated(level, kind);
    // Keys are remembered only while there is room. One first met after the 64th is not stored, so
    // every time it comes up it goes through the kind's count instead.
    read.m_keysWritten.insert(std::move(written));
    return true;
  }

  void Serializer::Write(int level, const char *format, va_list args)
  {
    // The message is formatted first, cut at 511 characters, so that the same text can go out with
    // or without the file's name before it.
    char what[512];
    std::vsnprintf(what, sizeof(what), format, args);
    if (!m_reading.empty())
      Trace(level, "The %s file %s: %s", m_reading.back().m_kind, LogText(m_reading.back().m_path).c_str(), what);
    else
      Trace(level, "%s", what);
  }

  void Serializer::Repeated(int level, const char *kind, const char *format, ...)
  {
    if (!TakeRepeated(level, kind))
      return;
    va_list args;
    va_start(args, format);
    Write(level, format, args);
    va_end(args);
  }

  void Serializer::RepeatedKeyed(int level, const char *kind, const std::string &key, const char *format, ...)
  {
    if (!TakeRepeated(level, kind, key))
      return;
    va_list args;
    va_start(args, format);
    Write(level, format, args);
    va_end(args);
  }

  // Reads nest as a stack, and the destructor takes the last entry for its own, so these objects
  // must be destroyed in reverse order of construction. The kind is kept as a pointer and has to
  // outlive the read.
  Serializer::ReadingFile::ReadingFile(const std::string &path, const char *kind)
  {
    g_Serializer.m_reading.push_back(FileRead{path, kind, false, {}, {}});
  }

  Serializer::ReadingFile::~ReadingFile()
  {
    FileRead &read = g_Serializer.m_reading.back();
    for (auto &[kind, repeats] : read.m_repeats)
      repeats.m_report.Summarize(repeats.m_level,
                                 "The " + std::string(read.m_kind) + " file " + LogText(read.m_path) + ": " + kind);
    // Popped only after the summaries, which still use the entry's path, kind and counters.
    g_Serializer.m_reading.pop_back();
  }

  void Serializer::Indent(File *file, int n)
  {
    for (int i = 0; i < n; ++i)
      file->WriteRaw("  ");
  }

  // Gives the next word that is not a brace and keeps m_depth in step with the braces it passes.
  // With level 0, "{" raises the depth from 0 to 1, and the matching "}" finds before equal to 1
  // and ends the block. A "}" met at any other depth is counted and the search goes on, which
  // steps over the ends of deeper blocks.
  bool Serializer::ReadTypeName(File *file, int level, std::string &name)
  {
    while (file->ReadToken(name))
    {
      if (name == "{")
      {
        ++m_depth;
        continue;
      }
      if (name == "}")
      {
        int before = m_depth--;
        if (before == level + 1)
          return false;
        continue;
      }
      return true;
    }
    // Running out of words at the starting depth is an ordinary end; only a block still open is
    // reported.
    if (m_depth > level)
      Malformed("it ends inside a block");
    return false;
  }

  const TypeInfo *Serializer::ReadType(File *file, int level)
  {
    std::string name;
    if (!ReadTypeName(file, level, name))
      return nullptr;
    const TypeInfo *type = TypeRegistry::FindType(name);
    if (!type)
    {
      const std::string quoted = LogQuote(name, 40);
      Repeated(TRACE_WARNING, "words of no type", "Unknown type %s in a file", quoted.c_str());
      Malformed("%s is no type", quoted.c_str());
    }
    return type;
  }

  const Member *Serializer::ReadMember(File *file, const TypeInfo *type, int level)
  {
    std::string name;
    // The word is read before the type is checked, so even with a null type each call moves on
    // through the file and the loop in ReadMembers can reach the end of its block.
    if (!ReadTypeName(file, level, name) || !type)
      return nullptr;
    const Member *member = type->GetMember(name.c_str());
    if (!member)
      Malformed("%s is no member of %s", LogQuote(name, 40).c_str(), type->Name());
    return member;
  }

  const Member *Serializer::ReadMemberIfNext(File *file, const TypeInfo *type)
  {
    std::string name;
    for (;;)
    {
      // Taken anew before each word, so going back undoes only the word that named no member. A
      // "{" passed on the way stays read and counted in m_depth.
      long position = file->Tell();
      if (!file->ReadToken(name))
        return nullptr;
      if (name == "{")
      {
        ++m_depth;
        continue;
      }
      const Member *member = type ? type->GetMember(name.c_str()) : nullptr;
      if (!member)
        file->SetPosition(position);
      return member;
    }
  }

  // The name is written without an indent, because the caller has already placed the current line;
  // a member's name, for one, stands before it. A null type gives an empty block.
  void Serializer::WriteBlock(File *file, const char *name, const TypeInfo *type, const void *data)
  {
    int depth = m_depth;
    file->Write("%s\n", name);
    Indent(file, depth);
    file->Write("{\n");
    // Raised before the members are written, since a nested WriteBlock indents from m_depth. At
    // depth 1 the braces stand two spaces in and the members four.
    m_depth = depth + 1;
    if (type)
    {
      for (const Member &member : type->GetMembers())
      {
        Indent(file, depth + 1);
        file->Write("%s ", member.m_name);
        member.m_type->Serialize(file, member.Of(const_cast<void *>(data)));
      }
    }
    // Set from the saved value, not counted down, so a member's hook that leaves the depth changed
    // cannot shift the closing brace.
    m_depth = depth;
    Indent(file, depth);
    file->Write("}\n");
  }

  void Serializer::ReadMembers(File *file, const TypeInfo *type, void *data)
  {
    int depth = m_depth;
    // The body must run once before the test, because the first ReadMember is what consumes "{"
    // and lifts m_depth above depth. The matching "}" brings it back down and ends the loop;
    // Validate ends it when the file runs out first.
    do
    {
      // Null does not end the loop by itself: after an unknown name the next word is tried as a
      // member.
      if (const Member *member = ReadMember(file, type, depth))
        member->m_type->Deserialize(file, member->Of(data));
    } while (m_depth > depth && file->Validate());
    // A truncated block leaves no raised depth behind.
    m_depth = depth;
  }

  void Serializer::SkipBlock(File *file)
  {
    std::string word;
    if (!file->PeekToken(word) || word != "{")
      return;
    // Braces are counted locally and m_depth is left alone. The first "{" was only peeked at, so
    // the loop reads it too: for "{ a { b } }" open goes 1, 2, 1, 0, and the last "}" ends the
    // skip.
    int open = 0;
    while (file->ReadToken(word))
    {
      if (word == "{")
        ++open;
      else if (word == "}" && --open == 0)
        return;
    }
  }

  void Serializer::Serialize(File *file, Variable variable)
  {
    const TypeInfo *type = variable.GetTypeInfo();
    // A value without a type or data writes nothing, not even its name.
    if (!type || !variable.GetData())
      return;
    g_Serializer.WriteBlock(file, type->Name(), type, variable.GetData());
  }

  void Serializer::Deserialize(File *file, Variable variable)
  {
    const TypeInfo *type = g_Serializer.ReadType(file, 0);
    if (!type || !variable.GetData())
      return;
    // The type named in the file is only compared. Members are looked up in the variable's own
    // type, because that is the layout its data has.
    if (type != variable.GetTypeInfo())
      g_Serializer.Repeated(TRACE_WARNING, "blocks of another type", "A %s block where a %s was expected", type->Name(),
                            variable.GetTypeInfo() ? variable.GetTypeInfo()->Name() : "value");
    g_Serializer.ReadMembers(file, variable.GetTypeInfo(), variable.GetData());
  }

  void InstallSerializerDefaults()
  {
    TypeInfo::Defaults().m_serialize = &Serializer::Serialize;
    TypeInfo::Defaults().m_deserialize = &Serializer::Deserialize;
  }

  void SerializeInt(File *file, Variable variable) { file->Write("int %d\n", variable.GetValue<int>()); }

  void DeserializeInt(File *file, Variable variable)
  {
    variable.GetValue<int>() = ReadNumber<int>(ValueWord(file), "int");
  }

  void SerializeUnsigned(File *file, Variable variable)
  {
    file->Write("unsignedint %u\n", variable.GetValue<unsigned>());
  }

  void DeserializeUnsigned(File *file, Variable variable)
  {
    variable.GetValue<unsigned>() = ReadNumber<unsigned>(ValueWord(file), "unsigned int");
  }

  // "%f" keeps six digits after the point, so 0.1234567 is written as 0.123457.
  void SerializeFloat(File *file, Variable variable)
  {
    // The program never changes LC_NUMERIC, so "%f" uses the "C" locale.
    file->Write("float %f\n", static_cast<double>(variable.GetValue<float>()));
  }

  void DeserializeFloat(File *file, Variable variable)
  {
    variable.GetValue<float>() = ReadNumber<float>(ValueWord(file), "float");
  }

  void SerializeBool(File *file, Variable variable)
  {
    file->Write("bool %s\n", variable.GetValue<bool>() ? "true" : "false");
  }

  void DeserializeBool(File *file, Variable variable)
  {
    std::string word = ValueWord(file);
    // The comparison is exact: "True" is reported and read as false, and so is the empty word at
    // the end of a file.
    if (word != "true" && word != "false")
      g_Serializer.Malformed("%s is no bool", LogQuote(word, 40).c_str());
    variable.GetValue<bool>() = word == "true";
  }

  std::string QuoteText(const std::string &text)
  {
    std::string out = "\"";
    for (char c : text)
    {
      // A bare quote would end the text on reading, and a bare backslash could join with the
      // character after it. The text a"b is written as "a\"b".
      if (c == '"' || c == '\\')
        out += '\\';
      out += c;
    }
    return out + "\"";
  }

  std::string ReadQuotedText(File *file)
  {
    int c;
    // Passes over everything up to the opening quote, the type word included, which is why
    // DeserializeString does not call ValueWord.
    while ((c = file->Get()) != EOF && c != '"')
    {
    }
    std::string text;
    if (c == EOF)
    {
      g_Serializer.Malformed("a text has no opening quote");
      return text;
    }
    while ((c = file->Get()) != EOF && c != '"')
    {
      // The escaped character is taken here, so an escaped quote never meets the loop's test for
      // the closing one. A backslash before anything else is kept as an ordinary character.
      if (c == '\\')
      {
        int next = file->Peek();
        if (next == '"' || next == '\\')
          c = file->Get();
      }
      text += static_cast<char>(c);
    }
    if (c == EOF)
      g_Serializer.Malformed("a text has no closing quote");
    return text;
  }

  void SerializeString(File *file, Variable variable)
  {
    // Write would take a '%' in the text as a conversion; WriteRaw has no format.
    file->WriteRaw("std::string " + QuoteText(variable.GetValue<std::string>()) + "\n");
  }

  void DeserializeString(File *file, Variable variable) { variable.GetValue<std::string>() = ReadQuotedText(file); }

  void SerializeIntVector(File *file, Variable variable)
  {
    const auto &values = variable.GetValue<std::vector<int>>();
    Serializer &s = g_Serializer;
    int depth = s.m_depth;
    // The count goes ahead of the block so that the reader can size the vector before it reads the
    // values.
    file->Write("std::vector<int> count = %d\n", static_cast<int>(values.size()));
    Serializer::Indent(file, depth);
    file->Write("{\n");
    s.m_depth = depth + 1;
    for (int value : values)
    {
      Serializer::Indent(file, depth + 1);
      file->Write("int %d\n", value);
    }
    s.m_depth = depth;
    Serializer::Indent(file, depth);
    file->Write("}\n");
  }

  void DeserializeIntVector(File *file, Variable variable)
  {
    auto &values = variable.GetValue<std::vector<int>>();
    std::string word;
    file->ReadToken(word);  // type word
    // "count", "=", then the number.
    while (file->ReadToken(word) && word != "=")
    {
    }
    file->ReadToken(word);
    int count = ReadNumber<int>(word, "list count");
    // Checked before resize, so a damaged count cannot ask for a negative or huge size. The
    // largest accepted is 1 << 20, that is 1048576.
    if (count < 0 || count > (1 << 20))
    {
      g_Serializer.Repeated(TRACE_ERROR, "lists that cannot be read", "A list of %d ints cannot be read", count);
      count = 0;
    }
    values.resize(static_cast<std::size_t>(count));
    int depth = g_Serializer.m_depth;
    // ReadToken does not touch m_depth, so the list's braces go uncounted. Both are optional here.
    if (file->PeekToken(word) && word == "{")
      file->ReadToken(word);
    // Stops early when the file ends; elements not reached keep what resize left in them.
    for (int i = 0; i < count && file->Validate(); ++i)
    {
      int value = 0;
      DeserializeInt(file, Variable(value));
      values[static_cast<std::size_t>(i)] = value;
    }
    if (file->PeekToken(word) && word == "}")
      file->ReadToken(word);
    g_Serializer.m_depth = depth;
  }

  bool SameValue(const TypeInfo *type, const void *a, const void *b)
  {
    // Strings and vectors can keep their content outside the object, where a comparison of raw
    // bytes would see only pointers.
    if (type == GET_TYPE(std::string))
      return *static_cast<const std::string *>(a) == *static_cast<const std::string *>(b);
    if (type == GET_TYPE(std::vector<int>))
      return *static_cast<const std::vector<int> *>(a) == *static_cast<const std::vector<int> *>(b);
    if (!type->GetMembers().empty())
    {
      // Going member by member leaves padding and unreflected fields between the members out of
      // the result.
      for (const Member &member : type->GetMembers())
      {
        const char *x = static_cast<const char *>(a) + member.m_offset;
        const char *y = static_cast<const char *>(b) + member.m_offset;
        if (!SameValue(member.m_type, x, y))
          return false;
      }
      return true;
    }
    // A type without members is compared bit for bit, so a float 0.0 differs from -0.0.
    return std::memcmp(a, b, type->Size()) == 0;
  }
}
