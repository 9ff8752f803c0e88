#pragma once

namespace Framework
{
  class Factory;

  // The match components' rows of the type table (slot machines, round
  // texts, results screen) and their component creators, each called from
  // its place in the shared lists.
  namespace MatchRows
  {
    void RegisterSlotControllerRow();
    void RegisterRoundScreenRows();
    void RegisterSlotMachineRow();
  }
}
