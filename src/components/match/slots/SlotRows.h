#pragma once

namespace Framework
{
  class Factory;

  // The rows of the type table for the cheats, the personal and jackpot slot
  // machines and the coin ball, and their component creators, each called
  // from its place in the shared lists.
  namespace SlotRows
  {
    void RegisterCheatsRow();
    // The jackpot manager, the personal slot controller and the coin ball.
    void RegisterCoinRows();
    void RegisterPersonalSlotSpawnerRow();
    void RegisterBonusSlotControllerRow();
  }
}
