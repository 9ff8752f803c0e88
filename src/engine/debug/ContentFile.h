#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file/FileIdentity.h"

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

  // Opens the file once and judges it by that open: the open descriptor
  // must be a regular file within the limit. Every answer but Readable and
  // Missing is logged, naming the kind of file; a missing file is left to the
  // caller, whose message it has always been. With `refusal`, that line is
  // put there instead, for a caller that logs it under a count of its own.
  // On Readable, `file` holds the open file, for the caller to read and close;
  // nothing else is ever opened, so what was judged is what is read. With
  // `identity`, what the open file was is put there (whatever the answer,
  // once it opened), for a caller that remembers a file it could not use.
  ContentFileState OpenContentFile(const std::string &path, const char *kind, std::FILE *&file,
                                   std::uintmax_t limit = CONTENT_FILE_LIMIT, std::string *refusal = nullptr,
                                   Platform::FileIdentity *identity = nullptr);

  // Reads the whole file through one open; never throws.
  ContentFileState ReadContentFile(const std::string &path, const char *kind, std::vector<std::uint8_t> &out,
                                   std::uintmax_t limit = CONTENT_FILE_LIMIT, std::string *refusal = nullptr,
                                   Platform::FileIdentity *identity = nullptr);

  // The temporary a file is written to before it is renamed over the file.
  std::string TemporaryPathOf(const std::string &path);

  // Every save writes its file (a level, space, archetype, snapshot or the
  // backup of one) through the temporary made here: a new file, never opened
  // through a link planted under its name, so a save writes nothing outside
  // the folders it means and the file renamed into place is the one written.
  // Null, with a log line naming the kind of file, when the temporary cannot
  // be made; the file at `path` is then left as it was. `temporary` gets the
  // temporary's path, for the caller to rename or remove.
  std::FILE *CreateContentTemporary(const std::string &path, const char *kind, std::string &temporary);
}
