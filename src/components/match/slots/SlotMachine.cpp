/*
 * Runs a row of reels from spin to result and leaves what the reels show and pay to a controller,
 * through three callbacks. A spin begins when LogicUpdate finds startPending: Spin rebuilds the
 * row, LogicUpdate then turns the reels, asks for each result when the reel's time is up and lands
 * it, and Finish hands over the results. Draw only reads the row. A callback may move components,
 * so after the result and finished callbacks the machine checks or looks up its own handle before
 * going on.
 */
#include "components/match/slots/SlotMachine.h"

#include "components/audio/SoundPlayer.h"
#include "components/graphics/Sprite.h"
#include "components/match/MatchObjects.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/math/Bounded.h"
#include "engine/math/Random.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <algorithm>
#include <cmath>

namespace Framework
{
  namespace
  {
    constexpr const char *SPIN_LOOP = "slot_digital_spin2";

    // Gives a size of zero without graphics; Rebuild raises the height to 1.
    Vec2 TextureSize(const std::string &name)
    {
      if (!GRAPHICS)
        return Vec2(0.0f, 0.0f);
      return GRAPHICS->GetTextureSize(GRAPHICS->LoadTexture(name));
    }
  }

  void SlotMachine::Initialize()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&SlotMachine::LogicUpdate>());
    ConnectDraw();
    // Outside the editor the row stays empty until a setter or Spin calls Rebuild.
    if (g_EditorMode)
      Rebuild();
  }

  void SlotMachine::Remove()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    DisconnectDraw();
  }

  void SlotMachine::ConnectDraw()
  {
    if (drawConnected)
      DisconnectDraw();
    HookManager &hooks = m_space->GetHooks();
    // The layer connected now is remembered, because m_layer may have changed by the time
    // DisconnectDraw has to pick the same hook.
    connectedLayer = m_layer;
    if (m_layer == 0)
      hooks.Connect(Events::PreDraw, m_self, BindFunction<&SlotMachine::Draw>());
    else if (m_layer == 2)
      hooks.Connect(Events::PostDraw, m_self, BindFunction<&SlotMachine::Draw>());
    else
      hooks.Connect(Events::Draw, m_self, BindFunction<&SlotMachine::Draw>());
    drawConnected = true;
  }

  void SlotMachine::DisconnectDraw()
  {
    if (!drawConnected || !m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    if (connectedLayer == 0)
      hooks.Disconnect(Events::PreDraw, m_self);
    else if (connectedLayer == 2)
      hooks.Disconnect(Events::PostDraw, m_self);
    else
      hooks.Disconnect(Events::Draw, m_self);
    drawConnected = false;
  }

  void SlotMachine::SetReelSetupCallback(Handle owner, const Function &callback)
  {
    setupCallback.function = callback;
    setupCallback.owner = owner;
  }

  void SlotMachine::SetReelResultCallback(Handle owner, const Function &callback)
  {
    resultCallback.function = callback;
    resultCallback.owner = owner;
  }

  void SlotMachine::SetFinishedCallback(Handle owner, const Function &callback)
  {
    finishedCallback.function = callback;
    finishedCallback.owner = owner;
  }

  // Prepares a callback for a call; false means that none is set or its owner is gone, and callers
  // then go on without it. The owner is looked up each time because it may have moved since the
  // last call, which would leave the stored context pointer stale.
  bool SlotMachine::Bind(Callback &callback)
  {
    if (!callback.function.IsBound() || !m_space)
      return false;
    void *owner = m_space->GetHandles().GetAs<GameComponent>(callback.owner);
    if (!owner)
      return false;
    if (const TypeInfo *context = callback.function.Signature()->GetContext())
      callback.function.Context() = Variable(context, owner);
    return true;
  }

  // Like the other setters, this rebuilds the whole row, so a change during a spin starts the
  // reels over.
  void SlotMachine::SetNumSlots(const int &value)
  {
    numSlots = value;
    Rebuild();
  }

  void SlotMachine::SetSlotOptions(const int &value)
  {
    slotOptions = value;
    Rebuild();
  }

  void SlotMachine::SetStopTexture(const std::string &value)
  {
    m_stopTexture = value;
    Rebuild();
  }

  void SlotMachine::SetSpinTexture(const std::string &value)
  {
    m_spinTexture = value;
    Rebuild();
  }

  void SlotMachine::SetBackTexture(const std::string &value)
  {
    m_slotBackTexture = value;
    Rebuild();
  }

  void SlotMachine::Rebuild()
  {
    int spinId = Surface::GetTextureID(m_spinTexture.c_str());
    int stopId = Surface::GetTextureID(m_stopTexture.c_str());
    backTexture = Surface::GetTextureID(m_slotBackTexture.c_str());
    reelTextureSize = TextureSize(m_spinTexture);
    // A strip without symbols or without height would give a window of
    // nothing and a reel that can never land: one symbol of one pixel at least.
    float height = std::max(reelTextureSize.y, 1.0f);
    // A reel is a row of records and a draw; no machine needs more than a handful.
    int count = BoundedCount(static_cast<std::int64_t>(numSlots), 64, "SlotMachine.numSlots");
    reels.clear();
    // Rebuilt in the middle of a spin (a tweak bar), the reels start over:
    // the results and the count of reels still spinning follow the new row.
    results.assign(static_cast<std::size_t>(count), 0);
    reelsSpinning = spinning ? count : 0;
    bool setup = Bind(setupCallback);
    for (int i = 0; i < count; ++i)
    {
      SlotReel reel;
      reel.spinTexture = spinId;
      reel.stopTexture = stopId;
      if (setup)
      {
        // The callback writes straight into the local reel, which is only stored afterwards; what
        // it leaves alone keeps the machine's own textures.
        int *spin = &reel.spinTexture;
        int *stop = &reel.stopTexture;
        int index = i;
        Variable args[] = {Variable(index), Variable(spin), Variable(stop)};
        setupCallback.function.Call(nullptr, args, 3);
      }
      reel.speed = 10.0f;
      // Read after the setup callback, which may change the symbols per reel (gold reels have three).
      int options = std::max(slotOptions, 1);
      // Share of the strip taken by one symbol: 5 options give 0.2, 3 give 0.333. The window is
      // cut down to whole hundredths, 0.33 for 3 options, so it does not reach into the next
      // symbol.
      reel.symbol = (height / static_cast<float>(options)) / height;
      reel.window = std::floor(reel.symbol * 100.0f) / 100.0f;
      reel.timed = true;
      reel.spinning = true;
      // A random place on the strip; a whole-number division would always show the first symbol.
      reel.position = static_cast<float>(RandomInt(0, 1000)) / 300.0f;
      reels.push_back(reel);
    }
    if (spinning)
      for (std::size_t i = 0; i < reels.size(); ++i)
      {
        reels[i].speed = startSpeed;
        // The reels stop one after another: reel 0 after startTime, each later one bonusTime after
        // its neighbour.
        reels[i].stopTimer = static_cast<float>(i) * bonusTime + startTime;
      }
  }

  void SlotMachine::Spin()
  {
    Rebuild();
    spinning = true;
    // Rebuild sets this count to 0 when it runs with spinning still false, so it is taken from the
    // new row here.
    reelsSpinning = static_cast<int>(reels.size());
    results.clear();
    for (std::size_t i = 0; i < reels.size(); ++i)
    {
      SlotReel &reel = reels[i];
      reel.stopping = false;
      reel.spinning = true;
      // A negative result marks a reel whose result has not been asked for yet.
      reel.result = -1;
      reel.speed = startSpeed;
      reel.timed = true;
      reel.stopTimer = static_cast<float>(i) * bonusTime + startTime;
      results.push_back(0);
    }
    GameObject *owner = GetOwner();
    if (SoundPlayer *player = owner ? owner->GetComponent<SoundPlayer>(EComponent::SoundPlayer) : nullptr)
      player->PlayLoop(SPIN_LOOP);
  }

  void SlotMachine::PlayStopSound()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    Handle emitter = owner->GetComponentHandle(EComponent::SoundEmitter);
    MatchObjects::PlaySound(m_space, emitter, "slot_digital_reelStop");
    MatchObjects::PlaySound(m_space, emitter, "slot_digital_reelStop");
  }

  void SlotMachine::LogicUpdate(float dt)
  {
    // A start asked for during a spin waits until that spin is over.
    if (startPending && !spinning)
    {
      Spin();
      startPending = false;
    }
    if (spinning)
    {
      for (std::size_t i = 0; i < reels.size(); ++i)
      {
        if (!reels[i].spinning)
          continue;
        {
          SlotReel &reel = reels[i];
          reel.position -= reel.speed * dt;
          // Moving by 2000 whole strips leaves the picture the same and keeps the number small.
          if (reel.position < -1000.0f)
            reel.position += 2000.0f;
          if (reel.timed)
          {
            // Tested before the timer is lowered, so a reel begins to stop on the update after the
            // one that used its time up.
            if (reel.stopTimer <= 0.0f)
              reel.stopping = true;
            reel.stopTimer -= dt;
          }
          if (!reel.stopping)
            continue;
        }
        if (reels[i].result < 0)
        {
          int chosen = -1;
          if (Bind(resultCallback))
          {
            GameSpace *space = m_space;
            Handle self = m_self;
            int index = static_cast<int>(i);
            int *out = &chosen;
            Variable args[] = {Variable(index), Variable(out)};
            resultCallback.function.Call(nullptr, args, 2);
            // Should the callback have moved the pools, this record is stale:
            // the machine goes on from its new place next update.
            if (space->GetHandles().GetAs<SlotMachine>(self) != this)
              return;
          }
          else
            chosen = RandomInt(0, std::max(slotOptions, 1) - 1);
          // The callback may have rebuilt the row.
          if (i >= reels.size())
            break;
          // A callback that leaves chosen at -1 counts as 0; keeping -1 would ask again on the
          // next update.
          reels[i].result = chosen < 0 ? 0 : chosen;
        }
        SlotReel &reel = reels[i];
        float target = static_cast<float>(reel.result) * reel.symbol + reel.window;
        // The position falls toward the target, and the reel lands once it is within five updates
        // of travel or already past. With speed 10, dt 0.01, symbol and window 0.2 and result 2,
        // the target is 0.6, so a position below 1.1 lands and is set to 0.4.
        if (5.0f * reel.speed * dt > reel.position - target)
        {
          reel.position = static_cast<float>(reel.result) * reel.symbol;
          if (i < results.size())
            results[i] = reel.result;
          reel.spinning = false;
          --reelsSpinning;
          PlayStopSound();
        }
      }
    }
    // A row of no reels gets here in the same update with empty results, so finished callbacks
    // must allow for that. spinning is cleared first, so a Rebuild from the callback does not
    // start the reels again.
    if (reelsSpinning <= 0 && spinning)
    {
      spinning = false;
      Finish();
    }
  }

  void SlotMachine::Finish()
  {
    GameSpace *space = m_space;
    Handle self = m_self;
    if (!space)
      return;
    if (Bind(finishedCallback))
    {
      // The controller may create objects (jackpot machines) and move the
      // pools: the results go by copy and this machine is found again after.
      std::vector<int> copy = results;
      std::vector<int> *out = &copy;
      Variable args[] = {Variable(out)};
      finishedCallback.function.Call(nullptr, args, 1);
    }
    // When the callback has removed the machine, the rest is skipped.
    SlotMachine *machine = space->GetHandles().GetAs<SlotMachine>(self);
    GameObject *owner = machine ? machine->GetOwner() : nullptr;
    if (!owner)
      return;
    Handle player = owner->GetComponentHandle(EComponent::SoundPlayer);
    // Played after each spin, whatever the reels show.
    MatchObjects::PlaySound(space, owner->GetComponentHandle(EComponent::SoundEmitter), "slot_digital_win");
    if (SoundPlayer *loops = space->GetHandles().GetAs<SoundPlayer>(player))
      loops->StopLoop(SPIN_LOOP);
  }

  void SlotMachine::Draw()
  {
    GameObject *owner = GetOwner();
    Transform *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr;
    if (!transform)
      return;
    Sprite *sprite = owner->GetComponent<Sprite>(EComponent::Sprite);
    Vec3 p = transform->GetTranslation();
    Vec3 s = transform->GetScale();
    Surface::SetRotation(0.0f);
    Vec2 reelScale(slotSize.x * s.x, slotSize.y * s.y);
    Vec2 backScale(slotBackSize.x * reelScale.x, slotBackSize.y * reelScale.y);
    // Distance between neighbouring reels. With three reels the first is drawn one step left of
    // the object, so the middle one sits on it, apart from slotOffset.
    float step = reelTextureSize.x * reelScale.x + slotMargin * s.x;
    // In 64 bits: a reel count of INT_MIN from a file must not overflow.
    float x = p.x - static_cast<float>(static_cast<std::int64_t>(numSlots) - 1) * 0.5f * step + slotOffset.x;
    float y = p.y + slotOffset.y * s.y + slotOffset.y;
    for (const SlotReel &reel : reels)
    {
      if (useSpriteColor && sprite)
        Surface::SetColorEx(sprite->Color.x, sprite->Color.y, sprite->Color.z, 1.0f);
      else
        Surface::SetColorEx(backingColor.x, backingColor.y, backingColor.z, backingColor.w);
      Surface::SetTexture(static_cast<unsigned>(backTexture));
      // The back and the reel get two different depths, so they do not share one.
      Surface::ForceZ(true, p.z - 0.01f);
      Surface::DrawTexturedRect(x, y, backScale.x, backScale.y);
      Surface::SetColorEx(1.0f, 1.0f, 1.0f, 1.0f);
      // Shows the part of the strip from position to position + window; values outside 0 to 1 rely
      // on the texture repeating.
      Surface::SetTexRect(0.0f, reel.position, 1.0f, reel.position + reel.window);
      Surface::SetTexture(static_cast<unsigned>(reel.spinning ? reel.spinTexture : reel.stopTexture));
      Surface::ForceZ(true, p.z - 0.02f);
      Surface::DrawTexturedRect(x, y, reelScale.x, reelScale.y);
      x += step;
    }
    // Otherwise the forced depth would carry over to whatever is drawn next.
    Surface::ForceZ(false, 0.0f);
  }
}
