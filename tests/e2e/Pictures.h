#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Framework::EndToEnd
{
  // RGBA rows, top first.
  struct Picture
  {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
  };

  bool LoadPicture(const std::filesystem::path &path, Picture &picture);
  bool SavePicture(const std::filesystem::path &path, const Picture &picture);

  // Each pixel of the result is the mean of its block of the source.
  Picture Shrink(const Picture &picture, int width, int height);

  // How a screenshot stands to its reference, both shrunk to the same size.
  struct Likeness
  {
    double meanDifference = 255.0;   // mean absolute difference per channel, 0..255
    double changedCells = 1.0;       // share of pixels differing by more than a quarter of the range
    double coverage = 0.0;           // share of pixels of the screenshot that are not near black
    double referenceCoverage = 0.0;
    double spread = 0.0;             // standard deviation of the screenshot's brightness
    // Correlation (-1..1) of the two pictures' fine structure: brightness less
    // its 3x3 neighbourhood's mean, so the edges of walls, platforms, panels
    // and texts count and the arena's moving light colours do not.
    double structure = 0.0;
  };
  Likeness Compare(const Picture &shot, const Picture &reference);

  std::string Describe(const Likeness &likeness);
}

namespace Framework::EndToEnd
{
  // The size references are kept at: a 15-pixel block of 1920x1080 each.
  constexpr int REFERENCE_WIDTH = 128;
  constexpr int REFERENCE_HEIGHT = 72;

  // Compares the screenshot with tests/e2e/reference/NAME.png; empty when it
  // passes, else why not. A picture passes when it is not blank (its
  // brightness varies), lights a share of the screen within a third and three
  // times the reference's (a black or washed-out screen does not), is not far
  // from it on average, and keeps its fine structure (edges where the
  // reference has them), which bots, coins, light patterns and software
  // rasterising leave in place (0.65 and more) and a scrambled screen does not
  // (near 0). With QUORVIK_E2E_UPDATE=1 in the environment
  // the screenshot becomes the reference instead.
  std::string CheckAgainstReference(const std::filesystem::path &shot, const std::string &name);
  // The reasons a compared picture fails (empty when it passes).
  std::string Verdict(const Likeness &likeness);
  std::filesystem::path ReferencePath(const std::string &name);
}
