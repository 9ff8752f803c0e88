/*
 * Frees the name with unlink, creates the file exclusively under it, then wraps the descriptor in
 * a stream the caller owns.
 */
#include "platform/file/TemporaryFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform
{
  std::FILE *CreateTemporaryFile(const std::string &path, std::string &why)
  {
    why.clear();
    if (path.empty())
    {
      why = "no file name";
      return nullptr;
    }
    // ENOENT only means the name was free already; a directory there makes unlink fail and ends
    // the call.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    {
      why = std::string("what stands under its name cannot be removed (") + std::strerror(errno) + ")";
      return nullptr;
    }
    const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (descriptor < 0)
    {
      why = errno == EEXIST ? std::string("something else took its name while it was made")
                            : std::string(std::strerror(errno));
      return nullptr;
    }
    std::FILE *file = ::fdopen(descriptor, "wb");
    if (!file)
    {
      // errno is read before close and unlink, as either may overwrite it.
      why = std::strerror(errno);
      ::close(descriptor);
      ::unlink(path.c_str());
    }
    return file;
  }
}
