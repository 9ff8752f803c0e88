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
  }

  bool IsContentName(const std::string &name)
  {
    if (name.empty() || name.size() > CONTENT_NAME_LIMIT || name == "." || name.find("..") != std::string::npos)
      return false;
    for (char c : name)
    {
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':')
        return false;
    }
    return name.back() != ' ';
  }

  std::string ContentNameRefusal(const std::string &name)
  {
    char limit[32];
    std::snprintf(limit, sizeof(limit), "%zu", CONTENT_NAME_LIMIT);
    return "the name " + LogQuote(name) +
           " can't be used as a file name (no folders, no control characters, no blank at its end, at most " + limit +
           " bytes)";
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

  bool IsContentFileName(const std::string &name)
  {
    if (name.empty() || name.size() > CONTENT_FILE_NAME_LIMIT || name.front() == '/' || name.front() == '\\')
      return false;
    std::size_t part = 0;
    for (std::size_t i = 0; i <= name.size(); ++i)
    {
      if (i == name.size() || name[i] == '/' || name[i] == '\\')
      {
        const std::string_view folder(name.data() + part, i - part);
        if (folder.empty() || folder == "." || folder == "..")
          return false;
        part = i + 1;
        continue;
      }
      const unsigned char byte = static_cast<unsigned char>(name[i]);
      if (byte < 0x20 || byte == 0x7f || name[i] == ':')
        return false;
    }
    return true;
  }

  std::string ContentFileNameRefusal(const std::string &name)
  {
    char limit[32];
    std::snprintf(limit, sizeof(limit), "%zu", CONTENT_FILE_NAME_LIMIT);
    return "the name " + LogQuote(name) +
           " can't be used as a content file name (no path from the root, no drive, no folder named \".\", \"..\" "
           "or nothing, no control characters, at most " +
           limit + " bytes)";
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
