#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Framework
{
  // Every loader of a content file (levels, spaces, archetypes, shaders,
  // atlases, fonts, textures) asks here first, so a path that is a folder,
  // cannot be read or is far larger than any real content file is logged and
  // skipped instead of throwing out of a stream or keeping the program busy
  // for minutes. It lives beside the log because every refusal is a log line.
  enum class ContentFileState
  {
    Readable,
    Missing,
    NotAFile,
    TooLarge,
    Unreadable,
  };

  // No content file comes near these; a shader is compiled whole, so its
  // bound is tighter.
  constexpr std::uintmax_t CONTENT_FILE_LIMIT = 16u * 1024u * 1024u;
  constexpr std::uintmax_t SHADER_FILE_LIMIT = 1024u * 1024u;

  // Whether the path names a regular, readable file within the limit. Every
  // answer but Readable and Missing is logged, naming the kind of file; a
  // missing file is left to the caller, whose message it has always been.
  // With `refusal`, that line is put there instead, for a caller that logs
  // it under a count of its own.
  ContentFileState CheckContentFile(const std::string &path, const char *kind,
                                    std::uintmax_t limit = CONTENT_FILE_LIMIT, std::string *refusal = nullptr);

  // Reads the whole file after the check; never throws.
  ContentFileState ReadContentFile(const std::string &path, const char *kind, std::vector<std::uint8_t> &out,
                                   std::uintmax_t limit = CONTENT_FILE_LIMIT);
}
