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
    std::string ContentFilePath(ContentKind kind, const std::string &name, const char *what, std::string *refusal);

    // The first rule the name breaks, read from its start, and the byte
    // that breaks it; an accepted name breaks none.
    enum class NameFault
    {
      None,
      Empty,
      Dots,
      Separator,
      Drive,
      Control,
      TrailingBlank,
      TooLong,
    };

    NameFault FaultOf(const std::string &name, unsigned char &at)
    {
      at = 0;
      if (name.empty())
        return NameFault::Empty;
      // Only the whole names lead to a folder; "Boss..v2" is a file like any.
      if (name == "." || name == "..")
        return NameFault::Dots;
      for (char c : name)
      {
        at = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
          return NameFault::Separator;
        if (c == ':')
          return NameFault::Drive;
        if (at < 0x20 || at == 0x7f)
          return NameFault::Control;
      }
      at = 0;
      if (name.back() == ' ')
        return NameFault::TrailingBlank;
      if (name.size() > CONTENT_NAME_LIMIT)
        return NameFault::TooLong;
      return NameFault::None;
    }
  }

  bool IsContentName(const std::string &name)
  {
    unsigned char at = 0;
    return FaultOf(name, at) == NameFault::None;
  }

  std::string ContentNameRefusal(const std::string &name)
  {
    unsigned char at = 0;
    char detail[96] = "";
    switch (FaultOf(name, at))
    {
    case NameFault::None:
      return std::string();
    case NameFault::Empty:
      std::snprintf(detail, sizeof(detail), "it is empty");
      break;
    case NameFault::Dots:
      std::snprintf(detail, sizeof(detail), "\".\" and \"..\" are the names of folders");
      break;
    case NameFault::Separator:
      std::snprintf(detail, sizeof(detail), "it holds '%c', a folder separator", at);
      break;
    case NameFault::Drive:
      std::snprintf(detail, sizeof(detail), "it holds ':', which marks a drive");
      break;
    case NameFault::Control:
      std::snprintf(detail, sizeof(detail), "it holds a control character (byte 0x%02x)", at);
      break;
    case NameFault::TrailingBlank:
      std::snprintf(detail, sizeof(detail), "it ends in a blank");
      break;
    case NameFault::TooLong:
      std::snprintf(detail, sizeof(detail), "it is %zu bytes long, more than the %zu a name may take", name.size(),
                    CONTENT_NAME_LIMIT);
      break;
    }
    return "the name " + LogQuote(name) + " can't be used as a file name: " + detail;
  }

  std::string ContentPath(ContentKind kind, const std::string &name, const char *what, std::string *refusal)
  {
    if (kind >= ContentKind::Texture)
      return ContentFilePath(kind, name, what, refusal);
    if (!IsContentName(name))
    {
      std::string line = std::string(what ? what : "Not read or written") + ": " + ContentNameRefusal(name);
      if (refusal)
        *refusal = line;
      else
        Trace(TRACE_ERROR, "%s", line.c_str());
      return std::string();
    }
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
    default:
      break;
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

  namespace
  {
    // The first rule a texture's, sound's or bank's name breaks, read from
    // its start, in words; empty for a name that stays in its folder.
    std::string ContentFileNameFault(const std::string &name)
    {
      char detail[96] = "";
      if (name.empty())
        return "it is empty";
      if (name.front() == '/' || name.front() == '\\')
        return "it is a path from the root";
      std::size_t part = 0;
      for (std::size_t i = 0; i <= name.size(); ++i)
      {
        if (i == name.size() || name[i] == '/' || name[i] == '\\')
        {
          const std::string_view folder(name.data() + part, i - part);
          if (folder.empty())
            return i == name.size() ? "it ends in a folder separator" : "it holds an empty folder part";
          if (folder == "." || folder == "..")
            return "it names the folder \"" + std::string(folder) + "\"";
          part = i + 1;
          continue;
        }
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        if (name[i] == ':')
          return "it holds ':', which marks a drive";
        if (byte < 0x20 || byte == 0x7f)
        {
          std::snprintf(detail, sizeof(detail), "it holds a control character (byte 0x%02x)", byte);
          return detail;
        }
      }
      if (name.size() > CONTENT_FILE_NAME_LIMIT)
      {
        std::snprintf(detail, sizeof(detail), "it is %zu bytes long, more than the %zu a name may take", name.size(),
                      CONTENT_FILE_NAME_LIMIT);
        return detail;
      }
      return std::string();
    }
  }

  bool IsContentFileName(const std::string &name) { return ContentFileNameFault(name).empty(); }

  std::string ContentFileNameRefusal(const std::string &name)
  {
    const std::string fault = ContentFileNameFault(name);
    if (fault.empty())
      return std::string();
    return "the name " + LogQuote(name) + " can't be used as a content file name: " + fault;
  }

  namespace
  {
    std::string ContentFilePath(ContentKind kind, const std::string &name, const char *what, std::string *refusal)
    {
      if (!IsContentFileName(name))
      {
        std::string line = std::string(what ? what : "Not read") + ": " + ContentFileNameRefusal(name);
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
      case ContentKind::Font:
        return FONT_FOLDER + relative;
      case ContentKind::Sound:
      case ContentKind::AudioList:
        return AUDIO_FOLDER + relative;
      case ContentKind::Bank:
        return BANK_FOLDER + relative;
      default:
        return CONTENT_FOLDER + relative;
      }
    }
  }
}
