#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/file/FileIdentity.h"
#include "renderer/Texture.h"

namespace Framework
{
  // The texture files that were there and could not be used (cut short,
  // not a picture, a folder, too large), by the name asked for, each with
  // what the file was when it failed. A level of a thousand sprites naming
  // one broken picture, or a script asking for it every frame, then costs
  // one read and decode and one report, and each later request one look at
  // the file: a file the designer saved again, moved, copied or extracted
  // over it (another inode, size, modification or change time) is tried on
  // its next request.
  //
  // Only the file's own failures are kept: names of no file cost no read,
  // and one may appear later; a good file the graphics device could not
  // make a texture of may be made at the next try. What is kept is bounded:
  // past the limit the oldest is forgotten and tried again when next asked
  // for.
  class TextureFailures
  {
  public:
    static constexpr std::size_t s_kept = 256;

    // That the file at `path` failed for `name` as `failure` says; kept only
    // when the file itself is at fault.
    void Remember(const std::string &name, const std::string &path, const DirectVantor::TextureFailure &failure);
    // The path of `name`'s file when it failed and is still as it was, else
    // null; a file changed since is forgotten here, for the caller to load
    // again.
    const std::string *StillFailing(const std::string &name);
    // Every failed file is tried again at its next request (the reload key).
    void Clear();

    std::size_t Size() const { return m_failed.size(); }

  private:
    struct Failed
    {
      std::string m_path;
      Platform::FileIdentity m_identity;
      std::list<std::string>::iterator m_age;
    };

    void Forget(std::unordered_map<std::string, Failed>::iterator failed);

    std::unordered_map<std::string, Failed> m_failed;
    // The names kept, the oldest first.
    std::list<std::string> m_ages;
  };
}
