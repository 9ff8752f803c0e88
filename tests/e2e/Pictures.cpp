/*
 * Judges a screenshot by its likeness to a stored reference picture. The shot is loaded, averaged
 * down to the reference size and then either saved as the new reference or measured against the
 * old one. The measures combine colour differences, the share of lit pixels, the spread of
 * brightness and the match of fine detail, and fixed limits turn them into a verdict. An empty
 * string means success throughout; otherwise the text gives the reasons. Pixels are four bytes
 * each, and the comparison ignores the fourth.
 */
#include "e2e/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/toolkit/TextureLoader.h"
#include "support/FileRoutes.h"

namespace Framework::EndToEnd
{
  namespace
  {
    // The weights add up to 1, so the result stays between 0 and 255.
    double Brightness(const std::uint8_t *p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

    // Near black: what a cleared frame or the arena's dark floor looks like.
    constexpr double DARK = 24.0;

    // Subtracts from each pixel's brightness the mean of its 3 by 3 neighbourhood, itself
    // included, which leaves edges and removes even areas. A pixel of 90 among eight of 0 gives 90
    // - 10 = 80. At the border only existing neighbours count: 4 pixels in a corner, 6 along a
    // side of a larger picture.
    std::vector<double> FineStructure(const Picture &picture)
    {
      const int w = picture.width, h = picture.height;
      std::vector<double> light(static_cast<size_t>(w) * h), fine(light.size());
      for (size_t i = 0; i < light.size(); ++i)
        light[i] = Brightness(&picture.rgba[i * 4]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
          double sum = 0.0;
          int count = 0;
          for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
            {
              sum += light[static_cast<size_t>(yy) * w + xx];
              ++count;
            }
          fine[static_cast<size_t>(y) * w + x] = light[static_cast<size_t>(y) * w + x] - sum / count;
        }
      return fine;
    }

    // Correlates the fine detail of two pictures: 1 for the same pattern, about 0 for unrelated
    // ones, negative for an inverted one. A uniform change of brightness or contrast hardly
    // matters. Both pictures must have the same size, which Compare checks before calling.
    double Structure(const Picture &a, const Picture &b)
    {
      std::vector<double> fa = FineStructure(a), fb = FineStructure(b);
      double n = static_cast<double>(fa.size()), ma = 0.0, mb = 0.0;
      for (size_t i = 0; i < fa.size(); ++i)
      {
        ma += fa[i];
        mb += fb[i];
      }
      ma /= n;
      mb /= n;
      double ab = 0.0, aa = 0.0, bb = 0.0;
      for (size_t i = 0; i < fa.size(); ++i)
      {
        ab += (fa[i] - ma) * (fb[i] - mb);
        aa += (fa[i] - ma) * (fa[i] - ma);
        bb += (fb[i] - mb) * (fb[i] - mb);
      }
      // A flat picture has no structure (only rounding noise).
      return aa > 1e-6 * n && bb > 1e-6 * n ? ab / std::sqrt(aa * bb) : 0.0;
    }
  }

  bool LoadPicture(const std::filesystem::path &path, Picture &picture)
  {
    std::uint32_t width = 0, height = 0;
    if (!TestSupport::ReadPicture(path.string(), picture.rgba, width, height))
      return false;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return true;
  }

  bool SavePicture(const std::filesystem::path &path, const Picture &picture)
  {
    return Platform::WritePng(path.c_str(), picture.rgba.data(), static_cast<std::uint32_t>(picture.width),
                              static_cast<std::uint32_t>(picture.height));
  }

  // Each target pixel is the mean of the block of source pixels it covers. Shrinking 5 columns to
  // 2 averages columns 0 to 1 and 2 to 4, so none is skipped or used twice. An empty source gives
  // a picture of zeros in the size asked for.
  Picture Shrink(const Picture &picture, int width, int height)
  {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (picture.width <= 0 || picture.height <= 0)
      return out;
    for (int y = 0; y < height; ++y)
    {
      // The maximum keeps at least one source row in the block when the target is larger. Going
      // from 2 rows to 4, row 0 would otherwise span 0 to 0 and the division by count would fail.
      int y0 = y * picture.height / height, y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
      for (int x = 0; x < width; ++x)
      {
        int x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
        double sum[4] = {0, 0, 0, 0};
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx)
          {
            const std::uint8_t *p = &picture.rgba[(static_cast<size_t>(sy) * picture.width + sx) * 4];
            for (int c = 0; c < 4; ++c)
              sum[c] += p[c];
          }
        double count = static_cast<double>((y1 - y0) * (x1 - x0));
        std::uint8_t *q = &out.rgba[(static_cast<size_t>(y) * width + x) * 4];
        for (int c = 0; c < 4; ++c)
          q[c] = static_cast<std::uint8_t>(std::lround(sum[c] / count));
      }
    }
    return out;
  }

  Likeness Compare(const Picture &shot, const Picture &reference)
  {
    Likeness likeness;
    // Pictures of different sizes cannot be matched pixel by pixel, so the figures keep their
    // initial values.
    if (shot.width != reference.width || shot.height != reference.height || shot.rgba.empty())
      return likeness;
    const size_t pixels = static_cast<size_t>(shot.width) * shot.height;
    double difference = 0.0, changed = 0.0, covered = 0.0, referenceCovered = 0.0, sum = 0.0, squares = 0.0;
    for (size_t i = 0; i < pixels; ++i)
    {
      const std::uint8_t *a = &shot.rgba[i * 4];
      const std::uint8_t *b = &reference.rgba[i * 4];
      int most = 0;
      for (int c = 0; c < 3; ++c)
      {
        int d = std::abs(a[c] - b[c]);
        difference += d;
        most = std::max(most, d);
      }
      // A pixel counts as changed by its worst channel alone. Differences of 10, 70 and 0 add 80
      // to the total and one changed pixel; a worst difference of exactly 64 does not count.
      changed += most > 64 ? 1.0 : 0.0;
      double light = Brightness(a);
      covered += light > DARK ? 1.0 : 0.0;
      referenceCovered += Brightness(b) > DARK ? 1.0 : 0.0;
      sum += light;
      squares += light * light;
    }
    likeness.structure = Structure(shot, reference);
    double n = static_cast<double>(pixels);
    likeness.meanDifference = difference / (3.0 * n);
    likeness.changedCells = changed / n;
    likeness.coverage = covered / n;
    likeness.referenceCoverage = referenceCovered / n;
    double mean = sum / n;
    // The standard deviation of the shot's brightness. Half the pixels at 0 and half at 100 give a
    // mean square of 5000 and a mean of 50, so a spread of 50. Rounding can push the variance of
    // an even picture just below zero, which the maximum catches before the root.
    likeness.spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
    return likeness;
  }

  std::string Describe(const Likeness &likeness)
  {
    char text[256];
    std::snprintf(text, sizeof text,
                  "structure %.2f, mean difference %.1f, changed %.1f%%, coverage %.1f%% (reference %.1f%%), "
                  "spread %.1f",
                  likeness.structure, likeness.meanDifference, likeness.changedCells * 100.0,
                  likeness.coverage * 100.0, likeness.referenceCoverage * 100.0, likeness.spread);
    return text;
  }
}

namespace Framework::EndToEnd
{
  namespace
  {
    // The mean difference is per colour channel on the 0 to 255 scale, the spread is in units of
    // brightness, and the structure is a correlation of at most 1.
    constexpr double MAX_MEAN_DIFFERENCE = 40.0;
    constexpr double MIN_STRUCTURE = 0.35;
    constexpr double MIN_SPREAD = 6.0;
  }

  std::filesystem::path ReferencePath(const std::string &name)
  {
    return std::filesystem::path(QUORVIK_SOURCE_DIR) / "tests" / "e2e" / "reference" / (name + ".png");
  }

  std::string CheckAgainstReference(const std::filesystem::path &shotPath, const std::string &name)
  {
    std::filesystem::path referencePath = ReferencePath(name);
    Picture full;
    if (!LoadPicture(shotPath, full))
      return "the screenshot " + shotPath.string() + " cannot be read";
    // Shrinking comes before the update branch, so a saved reference has the very size that later
    // shots are reduced to.
    Picture shot = Shrink(full, REFERENCE_WIDTH, REFERENCE_HEIGHT);
    const char *update = std::getenv("QUORVIK_E2E_UPDATE");
    // Only the value "1" replaces the reference. Nothing is compared in that case, so a shot that
    // can be read and saved passes.
    if (update && std::string(update) == "1")
    {
      if (!SavePicture(referencePath, shot))
        return "the reference " + referencePath.string() + " cannot be written";
      return "";
    }
    Picture reference;
    if (!LoadPicture(referencePath, reference))
      return "the reference " + referencePath.string() + " cannot be read";
    Likeness likeness = Compare(shot, reference);
    // Printed for passing pictures too, so the log shows how close they come to the limits.
    std::printf("Picture %s: %s\n", name.c_str(), Describe(likeness).c_str());
    std::string why = Verdict(likeness);
    if (why.empty())
      return "";
    return name + ":" + why + " " + Describe(likeness) + " (" + shotPath.string() + ")";
  }

  // Each limit missed adds its own clause, so one picture can collect several. The clauses start
  // with a space because the caller puts them right after a colon. The share of changed pixels is
  // reported but decides nothing.
  std::string Verdict(const Likeness &likeness)
  {
    std::string why;
    if (likeness.spread < MIN_SPREAD)
      why += " it is blank;";
    // A reference with 30% lit accepts shots from 10% to 95%. The added 0.05 leaves room when the
    // reference is nearly dark: at 1% lit, up to 8% still passes.
    if (likeness.coverage < likeness.referenceCoverage / 3.0 ||
        likeness.coverage > 3.0 * likeness.referenceCoverage + 0.05)
      why += " it lights a different share of the screen;";
    if (likeness.meanDifference > MAX_MEAN_DIFFERENCE)
      why += " it differs too much on average;";
    if (likeness.structure < MIN_STRUCTURE)
      why += " its structure is not the reference's;";
    return why;
  }
}
