#pragma once

namespace Framework
{
  class Factory;

  namespace LightTypes
  {
    // The reflected rows of the light tester, the light settings and the
    // light-group component, in that order.
    void RegisterLightRows();
    // The arena level's own lights, registered in its row after the level logic.
    void RegisterLevelLightingRow();
    // The light pattern controller, registered in its row after the lobby's texts.
    void RegisterPatternControllerRow();
  }
}
