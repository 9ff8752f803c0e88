#pragma once

#include <cstdint>
#include <string>

namespace Platform
{
  // What tells one state of a file from another without reading it: the
  // file it is (device and inode), its size and its last change. A designer
  // who saves a picture again changes at least one of them.
  struct FileIdentity
  {
    bool m_exists = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::uint64_t m_size = 0;
    std::int64_t m_changedSeconds = 0;
    std::int64_t m_changedNanoseconds = 0;

    bool operator==(const FileIdentity &other) const = default;
  };

  // One look at the file (links followed, as an open follows them); a path
  // that names nothing, or cannot be looked at, does not exist.
  FileIdentity IdentityOf(const std::string &path);
  // The same of a file already open: what was read, not what the name
  // names by now.
  FileIdentity IdentityOfOpen(int descriptor);
}
