#include "engine/factory/ContentPath.h"

#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/Factory.h"

#include <cstdio>
#include <string_view>

namespace Framework
{
  const char *const CONTENT_FOLDER = "content/";
  const char *const FONT_FOLDER = "content/Fonts/";
  const char *const AUDIO_FOLDER = "content/Audio/";
  const char *const BANK_FOLDER = "content/Audio/FMOD_Banks/";

  namespace
  {
    // The first rule a name breaks, read from its start. The rules are the
    // same for every name: a name is made of parts, and each part is judged
    // alike; a stored file's name is one part, the name of a texture, sound
    // or bank may go down through folders, one part each. Only what follows
    // from the kind differs: whether separators part the name, whether a
    // blank may end it, how long it may be.
    enum class NameFault
    {
      None,
      Empty,
      Root,
      EmptyPart,
      EndsInSeparator,
      Dots,
      Separator,
      Drive,
      Control,
      TrailingBlank,
      TooLong,
    };

    struct NameRule
    {
      // Parts separated by '/' or '\\'; else a separator is refused.
      bool m_folders;
      // A level's line reader drops a blank at a line's end, so a stored
      // file's name may not end in one.
      bool m_noBlankAtEnd;
      // The whole name's bytes.
      std::size_t m_limit;
      // How the refusal starts: "the name "x" can't be used as <this>: ".
      const char *m_as;
    };

    constexpr NameRule STORED_NAME{false, true, CONTENT_NAME_LIMIT, "a file name"};
    constexpr NameRule FILE_NAME{true, false, CONTENT_FILE_NAME_LIMIT, "a content file name"};

    bool IsSeparator(char c) { return c == '/' || c == '\\'; }

    // One part: first the bytes no file name may hold, then its shape. Only
    // the whole part "." or ".." leads to a folder; "Boss..v2" is a file
    // like any.
    NameFault PartFault(std::string_view part, unsigned char &at)
    {
      for (char c : part)
      {
        at = static_cast<unsigned char>(c);
        if (IsSeparator(c))
          return NameFault::Separator;
        if (c == ':')
          return NameFault::Drive;
        if (at < 0x20 || at == 0x7f)
          return NameFault::Control;
      }
      at = 0;
      if (part.empty())
        return NameFault::Empty;
      if (part == "." || part == "..")
        return NameFault::Dots;
      return NameFault::None;
    }

    // `at` gets the byte that breaks the rule, `part` the part it is in.
    NameFault FaultOf(const std::string &name, const NameRule &rule, unsigned char &at, std::string_view &part)
    {
      at = 0;
      part = name;
      if (name.empty())
        return NameFault::Empty;
      if (rule.m_folders && IsSeparator(name.front()))
        return NameFault::Root;
      for (std::size_t start = 0;;)
      {
        const std::size_t end = rule.m_folders ? name.find_first_of("/\\", start) : std::string::npos;
        const bool last = end == std::string::npos;
        part = std::string_view(name).substr(start, last ? std::string_view::npos : end - start);
        const NameFault fault = PartFault(part, at);
        if (fault == NameFault::Empty)
          return last ? NameFault::EndsInSeparator : NameFault::EmptyPart;
        if (fault != NameFault::None)
          return fault;
        if (last)
          break;
        start = end + 1;
      }
      part = name;
      if (rule.m_noBlankAtEnd && name.back() == ' ')
        return NameFault::TrailingBlank;
      if (name.size() > rule.m_limit)
        return NameFault::TooLong;
      return NameFault::None;
    }

    // The rule the name breaks, in words; empty for a name it keeps.
    std::string FaultText(const std::string &name, const NameRule &rule)
    {
      unsigned char at = 0;
      std::string_view part;
      char detail[96] = "";
      switch (FaultOf(name, rule, at, part))
      {
      case NameFault::None:
        return std::string();
      case NameFault::Empty:
        return "it is empty";
      case NameFault::Root:
        return "it is a path from the root";
      case NameFault::EmptyPart:
        return "it holds an empty folder part";
      case NameFault::EndsInSeparator:
        return "it ends in a folder separator";
      case NameFault::Dots:
        if (!rule.m_folders)
          return "\".\" and \"..\" are the names of folders";
        return "it names the folder \"" + std::string(part) + "\"";
      case NameFault::Separator:
        std::snprintf(detail, sizeof(detail), "it holds '%c', a folder separator", at);
        return detail;
      case NameFault::Drive:
        return "it holds ':', which marks a drive";
      case NameFault::Control:
        std::snprintf(detail, sizeof(detail), "it holds a control character (byte 0x%02x)", at);
        return detail;
      case NameFault::TrailingBlank:
        return "it ends in a blank";
      case NameFault::TooLong:
        std::snprintf(detail, sizeof(detail), "it is %zu bytes long, more than the %zu a name may take", name.size(),
                      rule.m_limit);
        return detail;
      }
      return std::string();
    }

    std::string Refusal(const std::string &name, const NameRule &rule)
    {
      const std::string fault = FaultText(name, rule);
      if (fault.empty())
        return std::string();
      return "the name " + LogQuote(name) + " can't be used as " + rule.m_as + ": " + fault;
    }
  }

  bool IsContentName(const std::string &name)
  {
    unsigned char at = 0;
    std::string_view part;
    return FaultOf(name, STORED_NAME, at, part) == NameFault::None;
  }

  std::string ContentNameRefusal(const std::string &name) { return Refusal(name, STORED_NAME); }

  std::string ContentPath(ContentKind kind, const std::string &name, const char *what, std::string *refusal)
  {
    const bool named = kind >= ContentKind::Texture;
    const std::string why = Refusal(name, named ? FILE_NAME : STORED_NAME);
    if (!why.empty())
    {
      std::string line = std::string(what ? what : named ? "Not read" : "Not read or written") + ": " + why;
      if (refusal)
        *refusal = line;
      else
        Trace(TRACE_ERROR, "%s", line.c_str());
      return std::string();
    }
    std::string relative = name;
    for (char &c : relative)
      if (c == '\\')
        c = '/';
    switch (kind)
    {
    case ContentKind::Level:
      return LEVEL_FOLDER + name + LEVEL_EXTENSION;
    case ContentKind::Space:
      return SPACE_FOLDER + name + SPACE_EXTENSION;
    case ContentKind::Archetype:
      return ARCHETYPE_FOLDER + name + ARCHETYPE_EXTENSION;
    case ContentKind::Snapshot:
      return SNAPSHOT_FOLDER + name + SNAPSHOT_EXTENSION;
    case ContentKind::Font:
      return FONT_FOLDER + relative;
    case ContentKind::Sound:
    case ContentKind::AudioList:
      return AUDIO_FOLDER + relative;
    case ContentKind::Bank:
      return BANK_FOLDER + relative;
    case ContentKind::Texture:
    case ContentKind::Atlas:
      return CONTENT_FOLDER + relative;
    }
    return std::string();
  }

  std::string BackupPathOf(const std::string &path, const std::tm &time)
  {
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), ".%d_%d_%d_%d_%d.backup", time.tm_mon, time.tm_mday, time.tm_hour,
                  time.tm_min, time.tm_sec);
    std::string relative = path;
    for (char &c : relative)
      if (c == '\\')
        c = '/';
    return std::string(BACKUP_FOLDER) + relative + stamp;
  }

  bool IsContentFileName(const std::string &name)
  {
    unsigned char at = 0;
    std::string_view part;
    return FaultOf(name, FILE_NAME, at, part) == NameFault::None;
  }

  std::string ContentFileNameRefusal(const std::string &name) { return Refusal(name, FILE_NAME); }
}
