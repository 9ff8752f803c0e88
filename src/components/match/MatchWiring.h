#pragma once

namespace Framework
{
  // Fills the match's seams to the players and the sprites with the real
  // components; run once when the gameplay creators are registered.
  void InstallMatchPlayerSeams();
}
