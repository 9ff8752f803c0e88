#include "platform/file/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
  std::FILE *OpenFileToAppend(const std::string &path, std::string &why)
  {
    why.clear();
    if (path.empty())
    {
      why = "no file name";
      return nullptr;
    }
    // Without blocking, a pipe without a reader is refused at once instead
    // of holding the program at its end.
    const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (descriptor < 0)
    {
      // A pipe without a reader answers ENXIO to an open that does not wait.
      why = errno == ELOOP   ? std::string("it is a link, which is not followed")
            : errno == ENXIO ? std::string("it is not a plain file")
                             : std::string(std::strerror(errno));
      return nullptr;
    }
    struct stat status{};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
      why = "it is not a plain file";
      ::close(descriptor);
      return nullptr;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = ::fdopen(descriptor, "ab");
    if (!file)
    {
      why = std::strerror(errno);
      ::close(descriptor);
    }
    return file;
  }
}
