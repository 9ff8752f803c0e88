/*
 * Reads a line-based text into an Atlas: the texture name, then entities, their sequences and each
 * sequence's block of frame corners. ParseAtlas matches lines by the labels and braces they
 * contain and leaves numbers and names to the small helpers. Structural errors go through fail,
 * which empties the atlas and ends the parse, while lesser ones go through skip and reading goes
 * on. Each ReadLine in the loops is paired with a step of lineNumber, which both kinds of message
 * quote.
 */
#include "renderer/Atlas.h"

#include <charconv>

namespace DirectVantor
{
  namespace
  {
    bool ReadLine(std::istream &in, std::string &line)
    {
      if (!std::getline(in, line))
        return false;
      // Without this, files with Windows line endings would leave a '\r' in the texture name and
      // in the map keys, and lookups by plain name would miss.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      return true;
    }

    // The leading decimal number of the text; 0 when it does not start with
    // one (then `bad` is set).
    float LeadingNumber(const std::string &text, size_t from, bool &bad)
    {
      if (from >= text.size())
      {
        bad = true;
        return 0.0f;
      }
      // from_chars reads in the "C" locale whatever the process's locale is.
      const char *start = text.data() + from;
      const char *end = text.data() + text.size();
      while (start < end && (*start == ' ' || *start == '\t'))
        ++start;
      // from_chars does not accept a leading plus sign.
      if (start < end && *start == '+')
        ++start;
      float value = 0.0f;
      // Stops at the first character that is not part of the number, so "32, 48" gives 32. A
      // number out of float's range is an error too and reads as 0.
      const auto result = std::from_chars(start, end, value);
      if (result.ec != std::errc())
        bad = true;
      return result.ec == std::errc() ? value : 0.0f;
    }

    // The text two characters after the first ':' to the end of the line.
    std::string AfterColon(const std::string &line)
    {
      const size_t colon = line.find(':');
      // substr throws when it starts past the end, as it would for a line ending in its colon. For
      // "entity: hero" the colon is at 6 and the name starts at 8.
      if (colon == std::string::npos || colon + 2 > line.size())
        return std::string();
      return line.substr(colon + 2);
    }

    // The two numbers of a "label: a, b" line; false when either is missing.
    bool ReadPair(const std::string &line, float &a, float &b)
    {
      const size_t colon = line.find(':');
      const size_t comma = line.find(',');
      bool bad = colon == std::string::npos || comma == std::string::npos;
      // Expects one character between the colon or comma and its number. In "size: 32, 48" the
      // colon is at 4 and the comma at 8, so reading starts at 6 and 10. A missing half becomes 0
      // while the other is still read.
      a = colon == std::string::npos ? 0.0f : LeadingNumber(line, colon + 2, bad);
      b = comma == std::string::npos ? 0.0f : LeadingNumber(line, comma + 2, bad);
      return !bad;
    }

    bool Blank(const std::string &line) { return line.find_first_not_of(" \t") == std::string::npos; }
  }

  bool ParseAtlas(std::istream &in, Atlas &atlas, std::string &error, std::string *skipped)
  {
    atlas = Atlas();
    std::string line;
    if (!ReadLine(in, atlas.textureName) || atlas.textureName.empty())
    {
      error = "no texture name on the first line";
      atlas = Atlas();
      return false;
    }
    ReadLine(in, line);  // the second line carries nothing the renderer reads

    std::string entity;
    bool haveEntity = false;
    int lineNumber = 2;
    // The first line that is read as 0s or passed over.
    auto skip = [&](const char *reason) {
      // Only the first message is kept, and the string is not cleared here, so the caller must
      // pass it in empty.
      if (skipped && skipped->empty())
        *skipped = std::string(reason) + " (line " + std::to_string(lineNumber) + ")";
    };
    auto fail = [&](const char *reason) {
      error = std::string(reason) + " (line " + std::to_string(lineNumber) + ")";
      atlas = Atlas();
      return false;
    };

    while (ReadLine(in, line))
    {
      ++lineNumber;
      if (line.find("entity:") != std::string::npos)
      {
        entity = AfterColon(line);
        haveEntity = true;
      }
      if (line.find("sequence:") == std::string::npos)
      {
        if (line.find("entity:") == std::string::npos && !Blank(line))
          skip("a line that is no entity and no sequence");
        continue;
      }
      if (!haveEntity)
        return fail("a sequence outside any entity");
      // Creates the entity and sequence on first use, so an entity without sequences gets no
      // entry. A repeated name reuses its entry: frames are appended and a new frame size replaces
      // the old one.
      Sequence &sequence = atlas.entities[entity][AfterColon(line)];

      bool closed = false;
      while (!closed && ReadLine(in, line))
      {
        ++lineNumber;
        if (line.find("frame size:") != std::string::npos)
        {
          if (!ReadPair(line, sequence.frameWidth, sequence.frameHeight))
            skip("a frame size that is not two numbers");
          continue;
        }
        if (line.find('{') == std::string::npos)
        {
          if (!Blank(line))
            skip("a line before a sequence's frame block");
          continue;
        }
        // The opening line counts as depth 1. Each later line changes the depth by at most one,
        // and corners are read at any depth: "{", "{", two corner lines, "}", "}" goes 1, 2, one
        // frame, 1, 0.
        int depth = 1;
        while (depth > 0)
        {
          if (!ReadLine(in, line))
            return fail("a frame block that is not closed");
          ++lineNumber;
          if (line.find('{') != std::string::npos)
            ++depth;
          else if (line.find('}') != std::string::npos)
            --depth;
          else if (line.find(':') != std::string::npos)
          {
            FrameRect frame;
            if (!ReadPair(line, frame.u0, frame.v0))
              skip("a frame corner that is not two numbers");
            // The second corner is whatever the very next line holds; it is not tested for braces
            // or blanks first.
            if (!ReadLine(in, line))
              return fail("a frame without its second corner");
            ++lineNumber;
            if (!ReadPair(line, frame.u1, frame.v1))
              skip("a frame corner that is not two numbers");
            // Added even when a corner was unreadable and became 0s, so later frames keep their
            // index.
            sequence.frames.push_back(frame);
          }
          else if (!Blank(line))
            skip("a line in a frame block that is no corner");
        }
        closed = true;
      }
      if (!closed)
        return fail("a sequence without its frame block");
    }
    return true;
  }
}
