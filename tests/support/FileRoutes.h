#pragma once
// A File for a test that writes or reads one directly, opened by the routes
// the program's own files take: a file to write is made new by the one
// function that makes the files the program writes (never through a link
// under its name), a file to read is opened once and judged by that open.

#include "engine/debug/ContentFile.h"
#include "modules/serializer/file/File.h"
#include "platform/file/TemporaryFile.h"
#include "platform/toolkit/TextureLoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
  inline bool OpenToWrite(Framework::File &file, const std::string &path)
  {
    std::string why;
    std::FILE *out = Platform::CreateTemporaryFile(path, why);
    if (!out)
      return false;
    file.Adopt(out);
    return true;
  }

  inline bool OpenToRead(Framework::File &file, const std::string &path)
  {
    std::FILE *in = nullptr;
    if (Framework::OpenContentFile(path, "test", in) != Framework::ContentFileState::Readable)
      return false;
    file.Adopt(in);
    return true;
  }

  // A picture file (a screenshot, a golden picture) decoded to RGBA rows, top
  // first, read as the program reads a texture. A screenshot is larger than
  // any texture the game ships, so the bound is its own.
  inline bool ReadPicture(const std::string &path, std::vector<std::uint8_t> &rgba, std::uint32_t &width,
                          std::uint32_t &height)
  {
    std::vector<std::uint8_t> bytes;
    if (Framework::ReadContentFile(path, "picture", bytes, 256u * 1024u * 1024u) !=
        Framework::ContentFileState::Readable)
      return false;
    return Platform::DecodeImage(bytes.data(), bytes.size(), rgba, width, height);
  }
}
