#pragma once

#include "renderer/Effects/Effect.h"

namespace DirectVantor
{
  // Lays a lit layer over the picture in one pass: the layer target (slot 0)
  // times the light target (slot 1), with the layer's alpha squared as the
  // multiply blend leaves it. Both targets cover the same picture, so one
  // texture coordinate reads both. It stands for the multiply pass and the
  // composite pass of a layer that has no emissive sprites to draw in between.
  //
  // The layer target is as large as the picture it is laid on, so each pixel
  // reads its own texel directly instead of filtering four (the same value at
  // texel centres, at a fraction of a software rasteriser's cost). The light
  // is read the same way when its target has the layer's size; otherwise it is
  // stretched over the picture and filtered, as every pass reads a stretched
  // light (StretchedOver), so the same light gives the same bytes whichever
  // pass applies it. A layer without any light is multiplied by black: only
  // its alpha is read.
  class LitComposite : public Effect
  {
  public:
    enum class Light
    {
      SameSize,   // the light target has the layer target's size
      Stretched,  // it has another size and is filtered over the picture
      None,       // the layer has no light: its colour is black
    };

    explicit LitComposite(Platform::GpuDevice *device);

    void SetLight(Light light) { m_light = light; }
    void Bind(Platform::GpuDeviceContext *context) override;
    bool CreateInputLayout(Platform::GpuDevice *device) override;

  private:
    Light m_light = Light::SameSize;
    std::unique_ptr<Platform::GpuPixelShader> m_stretchedShader;
    std::unique_ptr<Platform::GpuPixelShader> m_unlitShader;
    std::unique_ptr<Platform::GpuBuffer> m_picture;  // where the light is stretched over

  };
}
