#pragma once

#include "Canvas.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Art
{
  // Where drawings go: textures into the folder the game loads its textures
  // from, atlases next to their sheets. A file whose bytes are already right is
  // left alone, and every write goes through a temporary file and a rename.
  class ArtOutput
  {
  public:
    explicit ArtOutput(std::string folder);

    void Texture(const std::string &fileName, const Canvas &canvas);
    // An atlas over one sheet of equal frames laid out row by row: the
    // sequences take the frames in order, each {entity, sequence, frame count}.
    void Atlas(const std::string &atlasName, const std::string &sheetName, const Canvas &sheet,
               int frameWidth, int frameHeight,
               const std::vector<std::tuple<std::string, std::string, int>> &sequences);

    int Failures() const { return m_failures; }
    int Written() const { return m_written; }
    // Every file drawn, written or already right, relative to the folder.
    const std::set<std::string> &Names() const { return m_names; }

  private:
    bool Write(const std::string &fileName, const std::string &bytes);

    std::string m_folder;
    std::set<std::string> m_names;
    int m_failures = 0;
    int m_written = 0;
  };

  using ArtFunction = void (*)(ArtOutput &out);

  // A static registrar, one per drawing group; the tool runs every group.
  struct ArtSet
  {
    ArtSet(const char *name, ArtFunction function);
  };

  struct ArtSetEntry
  {
    std::string name;
    ArtFunction function;
  };
  std::vector<ArtSetEntry> &ArtSets();

  // The text of an atlas file (exposed for the tool's own checks).
  std::string AtlasText(const std::string &sheetName, int sheetWidth, int sheetHeight, int frameWidth,
                        int frameHeight, const std::vector<std::tuple<std::string, std::string, int>> &sequences,
                        std::string &error);
}

#define ART_SET(fn)                                                                                                \
  static void fn(Art::ArtOutput &);                                                                                \
  static Art::ArtSet fn##_set(#fn, &fn);                                                                           \
  static void fn(Art::ArtOutput &out)
