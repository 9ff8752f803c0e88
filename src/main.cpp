#include <cstdio>

#include "engine/core/Engine.h"

int main(int argc, char **argv)
{
  // Line-buffered, so the log survives a run that is killed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return Framework::RunProgram(argc, argv);
}
