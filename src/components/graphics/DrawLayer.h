#pragma once

#include "engine/hooks/Events.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class GameSpace;
  class Transform;

  // The space hook a drawing component of the given layer draws on: the
  // graphics system fires "PreDraw", "Draw" and "PostDraw" as layers 0, 1, 2.
  const Event<> &LayerEvent(long long layer);

  // Connects one draw handler to the layer's hook, first taking it off all
  // three (a component initialised again may have changed its layer).
  void ConnectDrawLayer(GameSpace *space, Handle self, long long layer, const Function &draw);
  void DisconnectDrawLayers(GameSpace *space, Handle self);

  // The owner's Transform for this draw or update; null when it is gone.
  Transform *ResolveTransform(GameSpace *space, Handle transform);
  // The handle of the owner's Transform (null handle without one).
  Handle OwnerTransform(GameObject *owner);

  // The engine is editing a level (editor up, play-in-editor off).
  bool EditingLevel();
  // The engine's editing flag alone.
  bool EditingFlag();
}
