/*
 * Runs a bonus slot machine and pays out its result. The controller slides its object out,
 * supplies the SlotMachine on the same object with textures and reel results through callbacks,
 * and sends BonusResult when the reels stop. The manager answers that event by asking for coin
 * balls through SpawnItem, while the controller waits a second, slides back towards x = 0 and
 * destroys its object there.
 */
#include "components/match/slots/BonusSlots.h"

#include "components/match/slots/SlotMachine.h"
#include "components/transform/Transform.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/Surface.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void BonusSlotController::Initialize()
  {
    timer = 0.5f;
    if (!m_space)
      return;
    GameObject *owner = GetOwner();
    if (SlotMachine *machine = owner ? owner->GetComponent<SlotMachine>(EComponent::SlotMachine) : nullptr)
    {
      machine->SetReelSetupCallback(m_self, BindFunction<&BonusSlotController::SetupReel>());
      machine->SetFinishedCallback(m_self, BindFunction<&BonusSlotController::OnReelsStopped>());
      machine->SetReelResultCallback(m_self, BindFunction<&BonusSlotController::PickReelResult>());
    }
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&BonusSlotController::LogicUpdate>());
  }

  void BonusSlotController::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void BonusSlotController::SetupReel(int reel, int *spin, int *stop)
  {
    if (reel < 0 || reel > 2 || !spin || !stop)
      return;
    *spin = Surface::GetTextureID("slot_coin_blur.png");
    *stop = Surface::GetTextureID("slot_coin.png");
  }

  // Each reel has its own thresholds over one random draw: r = 45 gives 0 on reel 0, 1 on reel 1
  // and 0 on reel 2. Reel 0 never gives 2, since it only decides the direction. For other reels
  // the result is left as it was.
  void BonusSlotController::PickReelResult(int reel, int *result)
  {
    if (!result)
      return;
    int r = RandomInt(1, 100);
    if (reel == 0)
      *result = r < 50 ? 0 : 1;
    else if (reel == 1)
      *result = r < 40 ? 0 : (r < 60 ? 1 : 2);
    else if (reel == 2)
      *result = r < 50 ? 0 : (r < 60 ? 1 : 2);
  }

  void BonusSlotController::OnReelsStopped(std::vector<int> *results)
  {
    // A machine tweaked to fewer reels reads 0 for each.
    int r[3] = {0, 0, 0};
    if (results && results->size() >= 3)
      for (int i = 0; i < 3; ++i)
        r[i] = (*results)[static_cast<std::size_t>(i)];
    // Without three results the zeros stand, which gives direction -1 and a payout of 3 balls.
    BonusResultArgs args;
    args.direction = r[0] != 0 ? 1 : -1;
    args.statistic = r[1];
    args.extra = r[2];
    args.side = side ? 1 : 0;
    GameSpace *space = m_space;
    Handle self = m_self;
    if (!space)
      return;
    // The balls are made at once and may move the pools.
    space->GetHooks().Call(Events::BonusResult, args);
    // The component is found again by handle, since this may be stale after the event. The timer,
    // used up by the arrival, now times the 1 s pause before the slide back.
    if (BonusSlotController *again = space->GetHandles().GetAs<BonusSlotController>(self))
    {
      again->timer = 1.0f;
      again->finished = true;
    }
  }

  // At 60 updates a second this is about 12 steps of 50 out, 6 of 20 back and 12 of 10 out, so the
  // machine rests some 600 from its start. Side must be set before the first update, as each step
  // reads it.
  void BonusSlotController::Arrive(float dt)
  {
    GameObject *owner = GetOwner();
    if (Transform *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr)
    {
      // Per update, not scaled by the step: a slide out, a small bounce back, a settle.
      float sign = side ? -1.0f : 1.0f;
      Vec3 position = transform->GetTranslation();
      if (timer >= 0.3f)
        position.x += 50.0f * sign;
      else if (timer >= 0.2f)
        position.x -= 20.0f * sign;
      else
        position.x += 10.0f * sign;
      transform->SetTranslation(position);
    }
    timer -= dt;
  }

  void BonusSlotController::LogicUpdate(float dt)
  {
    // Once the arrival time is used up, nothing moves until OnReelsStopped sets finished.
    if (!finished)
    {
      if (timer > 0.0f)
        Arrive(dt);
      return;
    }
    timer -= dt;
    if (timer > 0.0f)
      return;
    GameObject *owner = GetOwner();
    Transform *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr;
    if (!transform)
      return;
    Vec3 position = transform->GetTranslation();
    position.x += side ? 60.0f : -60.0f;
    transform->SetTranslation(position);
    // The window is 80 wide and the step 60, so the machine cannot jump over it; a larger step
    // would need a wider window.
    if (position.x >= -40.0f && position.x <= 40.0f)
      owner->Destroy();
  }

  void BonusSlotManager::Initialize()
  {
    if (m_space)
      m_space->GetHooks().Connect(Events::BonusResult, m_self, BindFunction<&BonusSlotManager::OnBonusResult>());
  }

  void BonusSlotManager::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::BonusResult, m_self);
  }

  // Only a 1 on reels 1 and 2 pays extra; 0 and 2 count the same. Direction -1 with both reels on
  // 1 gives 2 + 1 + 2 = 5 balls, while direction 1 with neither gives 1 + 1 = 2.
  int BonusSlotManager::BallsFor(const BonusResultArgs &args)
  {
    int balls = args.statistic == 1 ? 2 : 1;
    if (args.direction == -1)
      balls += 1;
    balls += args.extra == 1 ? 2 : 1;
    return balls;
  }

  void BonusSlotManager::OnBonusResult(BonusResultArgs &args)
  {
    GameSpace *space = m_space;
    if (!space)
      return;
    int balls = BallsFor(args);
    for (int i = 0; i < balls; ++i)
    {
      float x = RandomFloat(-600.0f, 600.0f);
      float y = RandomFloat(-300.0f, 300.0f);
      // The space outlives the calls; this component may move during them.
      space->GetHooks().Call(Events::SpawnItem, "CoinBall", Vec3(x, y, 0.0f));
    }
  }
}
