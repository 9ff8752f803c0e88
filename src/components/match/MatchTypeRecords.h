#pragma once

namespace Framework
{
  // The match components' rows of the type table and their component
  // creators, each group called from its place in the shared list.
  namespace MatchTypeRecords
  {
    void RegisterSlotControllerRow();
    // RoundText, RoundResults and the lobby's LobbyController, JoinText and TutorialText.
    void RegisterRoundScreenRows();
    void RegisterSlotMachineRow();
    void RegisterCheatsRow();
    // The jackpot manager, the personal slot controller and the coin ball.
    void RegisterCoinRows();
    void RegisterPersonalSlotSpawnerRow();
    void RegisterBonusSlotControllerRow();
    // The reflected rows of the light tester, the light settings and the
    // light-group component, in that order.
    void RegisterLightRows();
    // The arena level's own lights, registered in its row after the level logic.
    void RegisterLevelLightingRow();
    // The light pattern controller, registered in its row after the lobby's texts.
    void RegisterPatternControllerRow();
  }
}
