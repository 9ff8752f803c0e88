/*
 * Collects drawing functions in one list and turns the canvases they draw into files under one
 * folder. Texture encodes a canvas as PNG, Atlas adds a text that describes the frames of a sheet,
 * and both hand their bytes to Write, which touches the disk only when the content differs.
 * Problems are printed and counted instead of thrown, so one bad drawing does not stop the ones
 * after it.
 */
#include "ArtSet.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace Art
{
  // The list is built on the first call, so a static ArtSet in another source file can register
  // before this file's own statics are set up. The order of entries from different source files is
  // not fixed by the language.
  std::vector<ArtSetEntry> &ArtSets()
  {
    static std::vector<ArtSetEntry> sets;
    return sets;
  }

  ArtSet::ArtSet(const char *name, ArtFunction function) { ArtSets().push_back({name, function}); }

  namespace
  {
    void AppendBytes(void *context, void *data, int size)
    {
      auto *bytes = static_cast<std::string *>(context);
      bytes->append(static_cast<const char *>(data), static_cast<size_t>(size));
    }

    // An empty result stands for a canvas without pixels, which Texture reports as a failure.
    std::string EncodePng(const Canvas &canvas)
    {
      std::string bytes;
      if (canvas.Width() <= 0 || canvas.Height() <= 0)
        return bytes;
      // Rows are packed without padding, so the stride is width times four bytes.
      stbi_write_png_to_func(&AppendBytes, &bytes, canvas.Width(), canvas.Height(), 4, canvas.Pixels().data(),
                             canvas.Width() * 4);
      return bytes;
    }

    // Six significant digits without trailing zeros: 0.5 gives "0.5" and 1.0 / 3 gives "0.333333".
    std::string Number(double value)
    {
      char text[32];
      std::snprintf(text, sizeof text, "%.6g", value);
      return text;
    }
  }

  ArtOutput::ArtOutput(std::string folder) : m_folder(std::move(folder)) {}

  bool ArtOutput::Write(const std::string &fileName, const std::string &bytes)
  {
    // An absolute name would replace m_folder when the paths are joined below. The test for ".."
    // is a plain substring search, so "a..b.png" is refused too.
    if (fileName.empty() || fileName.find("..") != std::string::npos || fileName.front() == '/')
    {
      std::fprintf(stderr, "artgen: refusing the file name \"%s\"\n", fileName.c_str());
      ++m_failures;
      return false;
    }
    // A repeated name counts as a failure, yet the bytes are still written and the call can return
    // true.
    if (!m_names.insert(fileName).second)
    {
      std::fprintf(stderr, "artgen: \"%s\" is drawn twice; the later drawing wins\n", fileName.c_str());
      ++m_failures;
    }
    const std::filesystem::path path = std::filesystem::path(m_folder) / fileName;
    {
      // The inner scope closes the reader before the file is replaced. Matching bytes return
      // early, so the file keeps its modification time and is not counted as written.
      std::ifstream existing(path, std::ios::binary);
      if (existing)
      {
        const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
        if (old == bytes)
          return true;
      }
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // The temporary sits beside its target so that the rename stays within one file system, and
    // the process id keeps parallel runs from sharing it.
    const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(getpid());
    {
      // Leaving this scope flushes and closes the stream, which has to happen before the rename.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out)
      {
        std::fprintf(stderr, "artgen: cannot write %s\n", temporary.string().c_str());
        ++m_failures;
        return false;
      }
    }
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
      std::fprintf(stderr, "artgen: cannot rename onto %s: %s\n", path.string().c_str(), error.message().c_str());
      // The message is printed first because remove reuses the same error variable.
      std::filesystem::remove(temporary, error);
      ++m_failures;
      return false;
    }
    ++m_written;
    return true;
  }

  void ArtOutput::Texture(const std::string &fileName, const Canvas &canvas)
  {
    const std::string png = EncodePng(canvas);
    if (png.empty())
    {
      std::fprintf(stderr, "artgen: \"%s\" has no pixels\n", fileName.c_str());
      ++m_failures;
      return;
    }
    Write(fileName, png);
  }

  // Returns an empty string and sets error when the layout does not fit. A successful text holds
  // at least the frames line, so callers can test for empty.
  std::string AtlasText(const std::string &sheetName, int sheetWidth, int sheetHeight, int frameWidth,
                        int frameHeight, const std::vector<std::tuple<std::string, std::string, int>> &sequences,
                        std::string &error)
  {
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > sheetWidth || frameHeight > sheetHeight)
    {
      error = "the frame size does not fit the sheet";
      return std::string();
    }
    // Whole frames only: a sheet 100 wide with frames of 30 has 3 columns, and the last 10 pixels
    // stay unused.
    const int columns = sheetWidth / frameWidth;
    const int rows = sheetHeight / frameHeight;
    int total = 0;
    for (const auto &sequence : sequences)
      total += std::max(std::get<2>(sequence), 0);
    if (total > columns * rows)
    {
      error = "the sequences need " + std::to_string(total) + " frames but the sheet holds " +
              std::to_string(columns * rows);
      return std::string();
    }

    const char *const eol = "\r\n";
    std::ostringstream text;
    text << sheetName << eol << "frames: " << total << eol;
    std::string entity;
    bool first = true;
    int index = 0;
    for (const auto &[entityName, sequenceName, count] : sequences)
    {
      // The header is written when the name changes from the previous sequence, so sequences of
      // one entity must be adjacent or its header appears again. The first flag covers a first
      // entity whose name is empty.
      if (first || entityName != entity)
        text << "entity: " << entityName << eol;
      first = false;
      entity = entityName;
      text << "sequence: " << sequenceName << eol;
      text << "frame size: " << frameWidth << ", " << frameHeight << eol << "{" << eol;
      // f restarts with each sequence while index runs on over the sheet. With a 128x64 sheet and
      // 64x32 frames, index 3 lies at x = 64, y = 32, giving min 0.5, 0.5 and max 1, 1.
      for (int f = 0; f < count; ++f, ++index)
      {
        const int x = (index % columns) * frameWidth;
        const int y = (index / columns) * frameHeight;
        text << "  frame" << f << " {" << eol;
        text << "    min: " << Number(static_cast<double>(x) / sheetWidth) << ", "
             << Number(static_cast<double>(y) / sheetHeight) << eol;
        text << "    max: " << Number(static_cast<double>(x + frameWidth) / sheetWidth) << ", "
             << Number(static_cast<double>(y + frameHeight) / sheetHeight) << eol;
        text << "  }" << eol;
      }
      text << "}" << eol;
    }
    return text.str();
  }

  void ArtOutput::Atlas(const std::string &atlasName, const std::string &sheetName, const Canvas &sheet,
                        int frameWidth, int frameHeight,
                        const std::vector<std::tuple<std::string, std::string, int>> &sequences)
  {
    std::string error;
    // The text is made before anything is written, so a layout that does not fit leaves neither
    // sheet nor atlas behind.
    const std::string text =
      AtlasText(sheetName, sheet.Width(), sheet.Height(), frameWidth, frameHeight, sequences, error);
    if (text.empty())
    {
      std::fprintf(stderr, "artgen: atlas \"%s\" skipped: %s\n", atlasName.c_str(), error.c_str());
      ++m_failures;
      return;
    }
    Texture(sheetName, sheet);
    Write(atlasName, text);
  }
}
