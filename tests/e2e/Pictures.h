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
  // brightness varies), lights about as much of the screen as the reference
  // (a black or half-drawn screen does not), and differs from it on average
  // and in its share of changed blocks no more than bots, coins and software
  // rasterising can make it. With QUORVIK_E2E_UPDATE=1 in the environment
  // the screenshot becomes the reference instead.
  std::string CheckAgainstReference(const std::filesystem::path &shot, const std::string &name);
  // The reasons a compared picture fails (empty when it passes).
  std::string Verdict(const Likeness &likeness);
  std::filesystem::path ReferencePath(const std::string &name);
}
