/*
 * Helpers shared by the drawing components: they pick the draw event for a layer, connect a
 * component to it, find its owner's Transform and tell whether the engine is editing. Transforms
 * are kept as handles and resolved at each use, so callers must be ready for null.
 */
#include "components/graphics/DrawLayer.h"

#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  const Event<> &LayerEvent(long long layer)
  {
    if (layer == 0)
      return Events::PreDraw;
    if (layer == 2)
      return Events::PostDraw;
    // Layer 1 and any unknown number, negative ones included, land here, so an odd layer value
    // still gets drawn.
    return Events::Draw;
  }

  void DisconnectDrawLayers(GameSpace *space, Handle self)
  {
    if (!space)
      return;
    space->GetHooks().Disconnect(Events::PreDraw, self);
    space->GetHooks().Disconnect(Events::Draw, self);
    space->GetHooks().Disconnect(Events::PostDraw, self);
  }

  void ConnectDrawLayer(GameSpace *space, Handle self, long long layer, const Function &draw)
  {
    if (!space)
      return;
    // Clearing all three events first keeps a component on a single layer, even if its layer
    // number has changed since it was connected.
    DisconnectDrawLayers(space, self);
    space->GetHooks().Connect(LayerEvent(layer), self, draw);
  }

  Transform *ResolveTransform(GameSpace *space, Handle transform)
  {
    if (!space || transform == Handle::null)
      return nullptr;
    return space->GetHandles().GetAs<Transform>(transform);
  }

  Handle OwnerTransform(GameObject *owner)
  {
    return owner ? owner->GetComponentHandle(EComponent::Transform) : Handle::null;
  }

  // Differs from EditingFlag only while m_inPIE is set: this is then false and the flag stays
  // true.
  bool EditingLevel() { return g_Engine && g_Engine->m_editing && !g_Engine->m_inPIE; }

  bool EditingFlag() { return g_Engine && g_Engine->m_editing; }
}
