/*
 * Takes a file's identity from a single stat call, by path or by open descriptor. Both ways fill
 * it through the same helper, so their results compare equal when they saw the same unchanged
 * file.
 */
#include "platform/file/FileIdentity.h"

#include <sys/stat.h>

namespace Platform
{
  namespace
  {
    FileIdentity IdentityFrom(const struct stat &status)
    {
      FileIdentity identity;
      identity.m_exists = true;
      identity.m_device = static_cast<std::uint64_t>(status.st_dev);
      identity.m_inode = static_cast<std::uint64_t>(status.st_ino);
      identity.m_size = static_cast<std::uint64_t>(status.st_size);
      identity.m_modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
      identity.m_modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
      identity.m_statusChangedSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
      identity.m_statusChangedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
      return identity;
    }
  }

  FileIdentity IdentityOf(const std::string &path)
  {
    struct stat status{};
    // A failed look gives the default identity, so two missing files compare equal; check m_exists
    // before taking equality to mean the same file.
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
      return FileIdentity();
    return IdentityFrom(status);
  }

  FileIdentity IdentityOfOpen(int descriptor)
  {
    struct stat status{};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
      return FileIdentity();
    return IdentityFrom(status);
  }
}
