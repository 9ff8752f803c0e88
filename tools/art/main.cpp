// Draws every texture and atlas the game loads into its content folder:
//   artgen <content folder> [drawing group ...]
// Every file is drawn with shapes by the groups of tools/art/*Art.cpp, so the
// output is deterministic and nothing drawn is kept in git. Naming groups runs
// only those (handy while drawing one of them).

#include "ArtSet.h"

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: artgen <content folder> [drawing group ...]\n");
    return 2;
  }
  Art::ArtOutput out(argv[1]);
  std::vector<Art::ArtSetEntry> sets = Art::ArtSets();
  // Static registrars run in link order; sort so the output never depends on it.
  std::sort(sets.begin(), sets.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
  for (const Art::ArtSetEntry &set : sets)
  {
    if (argc > 2 && std::find(argv + 2, argv + argc, set.name) == argv + argc)
      continue;
    set.function(out);
  }
  if (out.Written() > 0)
    std::printf("artgen: %d file(s) written\n", out.Written());
  return out.Failures() == 0 ? 0 : 1;
}
