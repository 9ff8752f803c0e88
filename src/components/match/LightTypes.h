#pragma once

namespace Framework
{
  class Factory;

  namespace LightTypes
  {
    // The reflected rows of the light tester, the light settings and the
    // light-group component, in that order.
    void RegisterLightRows();
    // The creators of the lighting components the gameplay system owns.
    void RegisterCreators(Factory &factory);
  }
}
