// Draws every texture and atlas the game loads into its content folder:
//   artgen <content folder> [--depfile FILE TARGET] [drawing group ...]
// Every file is drawn with shapes by the groups of tools/art/*Art.cpp, so the
// output is deterministic and nothing drawn is kept in git. Naming groups runs
// only those (handy while drawing one of them). With --depfile the tool also
// lists every file it makes as the prerequisites of TARGET, for the build.

#include "ArtSet.h"
#include "common/DepFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
  if (argc < 2 || (argc >= 3 && std::string(argv[2]) == "--depfile" && argc < 5))
  {
    std::fprintf(stderr, "usage: artgen <content folder> [--depfile FILE TARGET] [drawing group ...]\n");
    return 2;
  }
  const bool withDepFile = argc >= 5 && std::string(argv[2]) == "--depfile";
  char **groups = argv + (withDepFile ? 5 : 2);
  Art::ArtOutput out(argv[1]);
  std::vector<Art::ArtSetEntry> sets = Art::ArtSets();
  // Static registrars run in link order; sort so the output never depends on it.
  std::sort(sets.begin(), sets.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
  for (const Art::ArtSetEntry &set : sets)
  {
    if (groups != argv + argc && std::find(groups, argv + argc, set.name) == argv + argc)
      continue;
    set.function(out);
  }
  if (out.Written() > 0)
    std::printf("artgen: %d file(s) written\n", out.Written());
  if (withDepFile)
  {
    std::vector<std::filesystem::path> made;
    for (const std::string &name : out.Names())
      made.push_back(std::filesystem::path(argv[1]) / name);
    if (!ContentTool::WriteDepFile(argv[3], argv[4], made))
    {
      std::fprintf(stderr, "artgen: cannot write %s\n", argv[3]);
      return 1;
    }
  }
  return out.Failures() == 0 ? 0 : 1;
}
