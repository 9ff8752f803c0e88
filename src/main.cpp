#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/memory/KeepFreedMemory.h"

int main(int argc, char **argv)
{
  // Before anything allocates, so every frame reuses the memory of the last.
  Framework::KeepFreedMemory();
  // Line-buffered, so the log survives a run that is killed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return Framework::RunProgram(argc, argv);
}
