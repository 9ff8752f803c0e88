/*
 * Opens content files for reading under a size limit and makes the temporary files that saves go
 * through. A read goes from ReadContentFile to OpenContentFile, which opens the path, measures the
 * open descriptor and wraps it in a stream; the reader then copies it out in chunks and closes it.
 * Refusals pass through Refuse, so a line lands either in the caller's string or in the trace log,
 * not in both. No state is kept between calls.
 */
#include "engine/debug/ContentFile.h"

#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "platform/file/TemporaryFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Framework
{
  namespace
  {
    ContentFileState Refuse(std::string *refusal, ContentFileState state, const char *format, ...)
      __attribute__((format(printf, 3, 4)));

    ContentFileState Refuse(std::string *refusal, ContentFileState state, const char *format, ...)
    {
      // A longer line is cut to 1023 bytes and still ends with a zero.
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

  ContentFileState OpenContentFile(const std::string &path, const char *kind, std::FILE *&file, std::uintmax_t limit,
                                   std::string *refusal, Platform::FileIdentity *identity)
  {
    file = nullptr;
    // Cleared before the open, so a caller does not read the identity of an earlier file when this
    // one fails to open.
    if (identity)
      *identity = Platform::FileIdentity();
    const char *what = kind ? kind : "content";
    // Without blocking, a pipe or device of the file's name opens at once
    // and is refused below instead of waiting for a writer.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
    {
      // ENOTDIR means that a part of the path used as a folder is not one, so the file cannot
      // exist either.
      if (errno == ENOENT || errno == ENOTDIR || path.empty())
        return ContentFileState::Missing;
      if (errno == EACCES || errno == EPERM)
        return Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be opened; it is skipped", what,
                      LogText(path).c_str());
      return Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be read (%s); it is skipped", what,
                    LogText(path).c_str(), std::strerror(errno));
    }
    if (identity)
      *identity = Platform::IdentityOfOpen(descriptor);
    struct stat status{};
    // The limit is inclusive: with 1048576, a file of exactly that many bytes is accepted and one
    // of 1048577 is refused.
    ContentFileState state = ContentFileState::Readable;
    if (::fstat(descriptor, &status) != 0)
      state = Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be read (%s); it is skipped", what,
                     LogText(path).c_str(), std::strerror(errno));
    else if (!S_ISREG(status.st_mode))
      state = Refuse(refusal, ContentFileState::NotAFile,
                     "The %s file %s is a folder or another non-file; it is skipped", what, LogText(path).c_str());
    else if (static_cast<std::uintmax_t>(status.st_size) > limit)
      state = Refuse(refusal, ContentFileState::TooLarge,
                     "The %s file %s holds %ju bytes, more than the %ju a %s file may hold; it is skipped", what,
                     LogText(path).c_str(), static_cast<std::uintmax_t>(status.st_size), limit, what);
    else
    {
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
      // From here the stream owns the descriptor, and fclose closes both. When fdopen fails it has
      // taken nothing over, which is why the close below depends on the null file.
      file = ::fdopen(descriptor, "rb");
      if (!file)
        state = Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be opened; it is skipped", what,
                       LogText(path).c_str());
    }
    if (!file)
      ::close(descriptor);
    return state;
  }

  ContentFileState ReadContentFile(const std::string &path, const char *kind, std::vector<std::uint8_t> &out,
                                   std::uintmax_t limit, std::string *refusal, Platform::FileIdentity *identity)
  {
    out.clear();
    std::FILE *file = nullptr;
    ContentFileState state = OpenContentFile(path, kind, file, limit, refusal, identity);
    if (state != ContentFileState::Readable)
      return state;
    // A size equal to the limit still allows one more read, which tells a full file from a grown
    // one. With a limit of 1048576, sixteen full chunks reach it; the next read returns nothing at
    // the true end, or takes the size past the limit and the file is refused.
    unsigned char buffer[65536];
    std::size_t got = 0;
    // The file may have grown since it was measured; the bound still holds.
    while (out.size() <= limit && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
      out.insert(out.end(), buffer, buffer + got);
    // Asked before fclose ends the stream: fread returns 0 both at the end and on an error, and
    // this tells them apart.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || out.size() > limit)
    {
      // The part already read is dropped, so a refused file leaves an empty vector.
      out.clear();
      return Refuse(refusal, ContentFileState::Unreadable, "The %s file %s cannot be read whole; it is skipped",
                    kind ? kind : "content", LogText(path).c_str());
    }
    return ContentFileState::Readable;
  }

  std::string TemporaryPathOf(const std::string &path) { return path + ".tmp"; }

  std::FILE *CreateContentTemporary(const std::string &path, const char *kind, std::string &temporary)
  {
    // Set before the attempt, so the caller holds this path even when null is returned.
    temporary = TemporaryPathOf(path);
    std::string why;
    std::FILE *file = Platform::CreateTemporaryFile(temporary, why);
    if (!file)
      Trace(TRACE_ERROR,
            "The %s file %s is not written: its temporary %s cannot be made as a new file (%s); %s is kept as it was",
            kind ? kind : "content", LogText(path).c_str(), LogText(temporary).c_str(), why.c_str(),
            LogText(path).c_str());
    return file;
  }
}
