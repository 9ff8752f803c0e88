#include "engine/factory/ContentPath.h"

#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/Factory.h"

#include <cstdio>

namespace Framework
{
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
}
