#pragma once

#include "components/match/slots/SlotReel.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

#include <string>
#include <vector>

namespace Framework
{
  // The reel mechanism every slot machine of the game shares. It spins its
  // reels once, stops them one after the other at fixed times and draws them;
  // what the symbols mean is the business of a controller on the same object,
  // told through three callbacks bound to that controller:
  //   setup    (int reel, int *spinTexture, int *stopTexture) as the reels are built,
  //   result   (int reel, int *result) as a reel begins to stop (else a random symbol),
  //   finished (std::vector<int> *results) once every reel has stopped.
  class SlotMachine : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void SetReelSetupCallback(Handle owner, const Function &callback);
    void SetReelResultCallback(Handle owner, const Function &callback);
    void SetFinishedCallback(Handle owner, const Function &callback);

    // Change hooks of the tweak bars: store the value and build the reels again.
    void SetNumSlots(const int &value);
    void SetSlotOptions(const int &value);
    void SetStopTexture(const std::string &value);
    void SetSpinTexture(const std::string &value);
    void SetBackTexture(const std::string &value);

    void Rebuild();
    void Spin();
    void LogicUpdate(float dt);
    void Finish();
    void Draw();

    const std::vector<SlotReel> &Reels() const { return reels; }
    const std::vector<int> &Results() const { return results; }
    bool IsSpinning() const { return spinning; }
    int ReelsStillSpinning() const { return reelsSpinning; }

    bool startPending = true;
    int slotOptions = 3;
    int numSlots = 3;
    float startSpeed = 7.0f;
    Vec2 slotOffset = Vec2(0.0f, 0.0f);
    Vec2 slotSize = Vec2(1.0f, 1.0f);
    float slotMargin = 10.0f;
    float startTime = 3.0f;
    float bonusTime = 0.2f;
    Vec2 slotBackSize = Vec2(1.0f, 1.0f);
    std::string m_stopTexture = "qvk_reel.png";
    std::string m_spinTexture = "qvk_reel_blur.png";
    std::string m_slotBackTexture = "slotmachine_slotback.png";
    Vec4 backingColor = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    bool useSpriteColor = true;
    int m_layer = 1;

  private:
    struct Callback
    {
      Function function;
      Handle owner = Handle::null;
    };

    // The callback's context pointed at its owner, resolved now; false when
    // it is unset or its owner is gone.
    bool Bind(Callback &callback);
    void ConnectDraw();
    void DisconnectDraw();
    void PlayStopSound();

    bool drawConnected = false;
    // The draw event actually connected, so a later edit of the layer still
    // disconnects the right one.
    int connectedLayer = 1;
    Callback setupCallback;
    Callback resultCallback;
    Callback finishedCallback;
    int reelsSpinning = 0;
    std::vector<SlotReel> reels;
    std::vector<int> results;
    int backTexture = -1;
    Vec2 reelTextureSize = Vec2(0.0f, 0.0f);
    bool spinning = false;
  };
}
