#pragma once

#include <cstdint>
#include <string>

namespace Platform
{
  // What tells one state of a file from another without reading it: the
  // file it is (device and inode), its size, its modification time and the
  // time its inode last changed. The modification time can be set back (a
  // copy that keeps it, an archive extracted over the file, a tool that
  // restores it), and a freed inode number comes back to the next file
  // made; the change time moves with every write, rename and time set, and
  // no call sets it back, so a file saved again in any way differs here.
  struct FileIdentity
  {
    bool m_exists = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::uint64_t m_size = 0;
    std::int64_t m_modifiedSeconds = 0;
    std::int64_t m_modifiedNanoseconds = 0;
    std::int64_t m_statusChangedSeconds = 0;
    std::int64_t m_statusChangedNanoseconds = 0;

    bool operator==(const FileIdentity &other) const = default;
  };

  // One look at the file (links followed, as an open follows them); a path
  // that names nothing, or cannot be looked at, does not exist.
  FileIdentity IdentityOf(const std::string &path);
  // The same of a file already open: what was read, not what the name
  // names by now.
  FileIdentity IdentityOfOpen(int descriptor);
}
