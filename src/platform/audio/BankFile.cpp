/*
 * Reads the text of a bank into lists of buses, events and strings, and writes such lists back as
 * text. ReadBankFile checks and loads a file and hands its text to ParseBank, which goes line by
 * line: SplitRecord cuts a line into a kind and its fields, then the branch for that kind checks
 * them and appends a record. The first fault ends the parse, and the caller then gets empty
 * contents, not a partial bank. Each record is checked by itself: no record is compared with
 * another, so repeated ids or paths are kept and an event may name a bus that the bank does not
 * list.
 */
#include "platform/audio/BankFile.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Platform::Audio::Studio
{
  namespace
  {
    // '\r' counts as blank, so lines ending in "\r\n" lose it when ParseBank trims them.
    bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Splits "kind key=value key="quoted value"" into the kind and its fields.
    bool SplitRecord(const std::string &line, std::string *kind, std::map<std::string, std::string> *fields,
                     std::string *why)
    {
      size_t at = 0;
      const size_t size = line.size();
      while (at < size && IsBlank(line[at]))
        ++at;
      while (at < size && !IsBlank(line[at]))
        kind->push_back(line[at++]);
      // Each turn reads one field. The only successful way out is running out of line after the
      // blanks, so a line with a kind and no fields is valid here.
      while (true)
      {
        while (at < size && IsBlank(line[at]))
          ++at;
        if (at >= size)
          return true;
        std::string key;
        // The key also stops at a blank, so "loop =1" is refused: a blank stands where the '='
        // must be.
        while (at < size && line[at] != '=' && !IsBlank(line[at]))
          key.push_back(line[at++]);
        if (at >= size || line[at] != '=' || key.empty())
        {
          *why = "expected key=value near '" + key + "'";
          return false;
        }
        ++at;
        std::string value;
        // A quoted value may hold blanks and '='. It ends at the next quote, and another field may
        // follow that quote directly.
        if (at < size && line[at] == '"')
        {
          ++at;
          while (at < size && line[at] != '"')
            value.push_back(line[at++]);
          if (at >= size)
          {
            *why = "unterminated quote in '" + key + "'";
            return false;
          }
          ++at;
        }
        else
        {
          // A bare value runs to the next blank and may be empty: "file= loop=1" gives file an
          // empty value and then reads loop.
          while (at < size && !IsBlank(line[at]))
            value.push_back(line[at++]);
        }
        // Repeats are refused for unknown keys too, since this step does not know which keys
        // matter.
        if (fields->count(key))
        {
          *why = "field '" + key + "' given twice";
          return false;
        }
        (*fields)[key] = value;
      }
    }

    bool ReadFloat(const std::string &text, float *out)
    {
      const char *end = text.data() + text.size();
      // from_chars ignores the locale, so the decimal point is always '.'. Requiring ptr == end
      // refuses trailing text such as "0.95x", and isfinite refuses "inf" and "nan", which
      // from_chars accepts.
      auto [ptr, ec] = std::from_chars(text.data(), end, *out);
      return ec == std::errc() && ptr == end && std::isfinite(*out);
    }

    bool ReadInt(const std::string &text, int *out)
    {
      const char *end = text.data() + text.size();
      auto [ptr, ec] = std::from_chars(text.data(), end, *out);
      // "1.0" fails here, because the conversion stops at the point and not at the end.
      return ec == std::errc() && ptr == end;
    }

    // With position 0, rfind can match only at the start and does not search the rest of the text.
    bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

    std::string FormatFloat(float value)
    {
      char buffer[32];
      // Without a precision, to_chars writes the shortest text that reads back as the same float,
      // so 0.95f becomes "0.95".
      auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
      return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
    }
  }

  Result ParseBank(const std::string &text, BankContents *contents, std::string *error)
  {
    if (!contents)
      return ERR_INVALID_PARAM;
    *contents = BankContents{};
    std::string why;
    // Records collect here and move to contents only after the last line has passed. contents was
    // emptied above, so it stays empty on failure.
    BankContents parsed;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false;
    // number is captured by reference, so the message names the line being read when fail is
    // called.
    auto fail = [&](const std::string &reason) {
      if (error)
        *error = "line " + std::to_string(number) + ": " + reason;
      return ERR_FILE_BAD;
    };
    while (std::getline(in, line))
    {
      ++number;
      while (!line.empty() && IsBlank(line.back()))
        line.pop_back();
      // Only a '#' that is the first non-blank character makes a comment; later in a line it is
      // ordinary text.
      size_t first = 0;
      while (first < line.size() && IsBlank(line[first]))
        ++first;
      if (first >= line.size() || line[first] == '#')
        continue;
      std::string kind;
      std::map<std::string, std::string> fields;
      if (!header)
      {
        // Compares the whole rest of the line, so "QBANK 10" is refused. Blank lines and comments
        // may come before the header.
        if (line.compare(first, std::string::npos, "QBANK 1") != 0)
          return fail("the bank does not start with 'QBANK 1'");
        header = true;
        continue;
      }
      if (!SplitRecord(line, &kind, &fields, &why))
        return fail(why);
      // Every kind needs an id, and it is checked before the kind itself, so an unknown record
      // without an id is reported for the id.
      Guid id;
      if (!fields.count("id") || !ParseGuid(fields["id"], &id))
        return fail("'" + kind + "' needs id={xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}");
      // A missing path becomes an empty one, which each branch below refuses.
      const std::string path = fields.count("path") ? fields["path"] : std::string();
      if (kind == "bus")
      {
        if (!StartsWith(path, "bus:/"))
          return fail("a bus path starts with bus:/");
        parsed.buses.push_back(BankBus{id, path});
      }
      else if (kind == "string")
      {
        if (path.empty())
          return fail("a string needs a path");
        parsed.strings.push_back(BankString{id, path});
      }
      else if (kind == "event")
      {
        BankEvent event;
        event.id = id;
        event.path = path;
        if (!StartsWith(path, "event:/"))
          return fail("an event path starts with event:/");
        if (!fields.count("file") || fields["file"].empty())
          return fail("an event needs file=");
        event.file = fields["file"];
        // An optional field that is absent leaves BankEvent's default: no loop, volume 1, no
        // parameters, bus "bus:/".
        if (fields.count("loop"))
        {
          int loop = 0;
          if (!ReadInt(fields["loop"], &loop) || (loop != 0 && loop != 1))
            return fail("loop is 0 or 1");
          event.loop = loop == 1;
        }
        // The count test comes first, so a missing volume is never parsed. There is no upper
        // bound: 2.5 is accepted.
        if (fields.count("volume") && (!ReadFloat(fields["volume"], &event.volume) || event.volume < 0.0f))
          return fail("volume is a number of 0 or more");
        if (fields.count("parameters") &&
            (!ReadInt(fields["parameters"], &event.parameterCount) || event.parameterCount < 0 ||
             event.parameterCount > kMaxEventParameters))
          return fail("parameters is a count from 0 to " + std::to_string(kMaxEventParameters));
        if (fields.count("bus"))
        {
          event.bus = fields["bus"];
          if (!StartsWith(event.bus, "bus:/"))
            return fail("an event's bus starts with bus:/");
        }
        parsed.events.push_back(event);
      }
      else
      {
        return fail("unknown record '" + kind + "'");
      }
    }
    if (!header)
    {
      number = 0;
      return fail("empty bank");
    }
    *contents = std::move(parsed);
    return OK;
  }

  namespace
  {
    constexpr std::uintmax_t kBankFileLimit = 16u * 1024u * 1024u;
  }

  Result ReadBankFile(const std::string &path, BankContents *contents, std::string *error)
  {
    // A bank is text of a few kilobytes: a folder, or a file far larger than
    // any bank, is refused before a stream could throw on it.
    std::error_code failure;
    // The error_code overloads report trouble through failure, where the plain ones would throw.
    const bool regular = std::filesystem::is_regular_file(path, failure);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, failure) : 0;
    // When file_size fails it returns the largest possible value, so failure must be tested before
    // the size is believed. Such a file goes on to the open below.
    if (regular && !failure && size > kBankFileLimit)
    {
      if (contents)
        *contents = BankContents{};
      if (error)
        *error = path + " is larger than any bank";
      return ERR_FILE_BAD;
    }
    std::ifstream file;
    // Anything that is not a regular file leaves the stream closed and ends as ERR_FILE_NOTFOUND.
    if (regular)
      file.open(path, std::ios::binary);
    if (!file.is_open() || !file)
    {
      if (contents)
        *contents = BankContents{};
      if (error)
        *error = "cannot open " + path;
      return ERR_FILE_NOTFOUND;
    }
    std::ostringstream text;
    // An empty file adds nothing to text, and ParseBank then reports it as an empty bank.
    text << file.rdbuf();
    return ParseBank(text.str(), contents, error);
  }

  // Records come out grouped as buses, events, strings, each group in its list order. Optional
  // event fields are written even at their defaults. Comments and unknown keys of a parsed bank
  // are not in BankContents, so they do not come back.
  std::string WriteBank(const BankContents &contents)
  {
    std::string out = "QBANK 1\r\n";
    for (const BankBus &bus : contents.buses)
      out += "bus id=" + FormatGuid(bus.id) + " path=\"" + bus.path + "\"\r\n";
    for (const BankEvent &event : contents.events)
      out += "event id=" + FormatGuid(event.id) + " path=\"" + event.path + "\" file=\"" + event.file +
             "\" loop=" + (event.loop ? "1" : "0") + " volume=" + FormatFloat(event.volume) +
             " parameters=" + std::to_string(event.parameterCount) + " bus=\"" + event.bus + "\"\r\n";
    for (const BankString &string : contents.strings)
      out += "string id=" + FormatGuid(string.id) + " path=\"" + string.path + "\"\r\n";
    return out;
  }
}
