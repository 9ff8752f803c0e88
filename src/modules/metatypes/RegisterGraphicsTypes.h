#pragma once

namespace Framework
{
  // The light attenuation record, in its place after the light colour.
  void RegisterLightVec3Type();
  // The sprite, light, particle and camera components and the records they
  // nest, in their place in the table (after the game pad).
  void RegisterGraphicsTypes();
}
