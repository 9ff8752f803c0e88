#include "engine/debug/ContentFile.h"

#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace Framework
{
  namespace
  {
    ContentFileState Refuse(std::string *refusal, ContentFileState state, const char *format, ...)
      __attribute__((format(printf, 3, 4)));

    ContentFileState Refuse(std::string *refusal, ContentFileState state, const char *format, ...)
    {
      char line[1024];
      va_list args;
      va_start(args, format);
      std::vsnprintf(line, sizeof(line), format, args);
      va_end(args);
      if (refusal)
        *refusal = line;
      else
        Trace(TRACE_ERROR, "%s", line);
      return state;
    }
  }

  ContentFileState CheckContentFile(const std::string &path, const char *kind, std::uintmax_t limit,
                                    std::string *refusal)
  {
    namespace fs = std::filesystem;
    const char *what = kind ? kind : "content";
    const std::string shown = LogText(path);
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
      return ContentFileState::Missing;
    if (error)
      return Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be read (%s); it is skipped", what,
                    shown.c_str(), error.message().c_str());
    if (status.type() != fs::file_type::regular)
      return Refuse(refusal, ContentFileState::NotAFile, "The %s file %s is a folder or another non-file; it is skipped",
                    what, shown.c_str());
    std::uintmax_t size = fs::file_size(path, error);
    if (error)
      return Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be read (%s); it is skipped", what,
                    shown.c_str(), error.message().c_str());
    if (size > limit)
      return Refuse(refusal, ContentFileState::TooLarge,
                    "The %s file %s holds %ju bytes, more than the %ju a %s file may hold; it is skipped", what,
                    shown.c_str(), size, limit, what);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
      return Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be opened; it is skipped", what,
                    shown.c_str());
    std::fclose(file);
    return ContentFileState::Readable;
  }

  ContentFileState ReadContentFile(const std::string &path, const char *kind, std::vector<std::uint8_t> &out,
                                   std::uintmax_t limit)
  {
    out.clear();
    ContentFileState state = CheckContentFile(path, kind, limit);
    if (state != ContentFileState::Readable)
      return state;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
      return ContentFileState::Unreadable;
    unsigned char buffer[65536];
    std::size_t got = 0;
    // The file may have grown since it was measured; the bound still holds.
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && out.size() <= limit)
      out.insert(out.end(), buffer, buffer + got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || out.size() > limit)
    {
      Trace(TRACE_ERROR, "The %s file %s cannot be read whole; it is skipped", kind ? kind : "content",
            LogText(path).c_str());
      out.clear();
      return ContentFileState::Unreadable;
    }
    return ContentFileState::Readable;
  }
}
