#pragma once

#include "renderer/Effects/Effect.h"

namespace DirectVantor
{
  // Lays a lit layer over the picture in one pass: the layer target (slot 0)
  // times the light target (slot 1), with the layer's alpha squared as the
  // multiply blend leaves it. Both targets cover the same picture, so one
  // texture coordinate reads both. It stands for the multiply pass and the
  // composite pass of a layer that has no emissive sprites to draw in between.
  class LitComposite : public Effect
  {
  public:
    explicit LitComposite(Platform::GpuDevice *device);

    void Bind(Platform::GpuDeviceContext *context) override;
    bool CreateInputLayout(Platform::GpuDevice *device) override;
  };
}
