#pragma once

namespace Framework
{
  class Factory;

  // The slot machines' rows of the type table and their component creators,
  // each called from its place in the shared lists.
  namespace SlotTypes
  {
    void RegisterSlotControllerRow();
    void RegisterSlotMachineRow();
    void RegisterCreators(Factory &factory);
  }
}
