/*
 * Connects a SlotMachine to the choice of the next round. The machine's callbacks do the choosing:
 * SetupReel sets type and textures, PickReelResult draws by the odds SetOdds writes, and
 * OnReelsStopped stores mode and modifiers and raises finished. LogicUpdate moves the machine in,
 * waits for finished, counts leaveDelay down, moves it out and announces the choice through hooks.
 * round and previousMode must be set before the reels stop, as the odds for a reel are worked out
 * only when its result is asked for.
 */
#include "components/match/slots/SlotController.h"

#include "components/match/slots/BonusSlots.h"
#include "components/match/MatchObjects.h"
#include "components/match/slots/SlotMachine.h"
#include "components/transform/Transform.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/Surface.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  bool SlotController::s_impactPlayed = false;

  namespace
  {
    const char *const REEL_TEXTURES[3] = {"game_mode_reel.png", "game_mod1_reel.png", "game_mod2_reel.png"};
  }

  void SlotController::Initialize()
  {
    type = 0;
    arrivalTimer = 0.5f;
    arrived = false;
    jackpotA = false;
    jackpotB = false;
    if (!m_space)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&SlotController::LogicUpdate>());
    GameObject *owner = GetOwner();
    if (SlotMachine *machine = owner ? owner->GetComponent<SlotMachine>(EComponent::SlotMachine) : nullptr)
    {
      machine->SetReelSetupCallback(m_self, BindFunction<&SlotController::SetupReel>());
      machine->SetFinishedCallback(m_self, BindFunction<&SlotController::OnReelsStopped>());
      machine->SetReelResultCallback(m_self, BindFunction<&SlotController::PickReelResult>());
    }
  }

  void SlotController::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void SlotController::SetupReel(int reel, int *spin, int *stop)
  {
    // Initialize leaves type at 0, so StypeInt takes effect only when the machine sets up its
    // reels; until then the object behaves as type 0. Values outside 0 to 2 are ignored.
    if (StypeInt >= 0 && StypeInt <= 2)
      type = StypeInt;
    if (!spin || !stop)
      return;
    if (type == 0)
    {
      const char *texture = REEL_TEXTURES[(reel >= 1 && reel <= 2) ? reel : 0];
      *spin = Surface::GetTextureID(texture);
      *stop = *spin;
    }
    else if (type == 1)
    {
      *spin = Surface::GetTextureID("slot_coin_blur.png");
      *stop = Surface::GetTextureID("slot_coin.png");
    }
  }

  void SlotController::SetOdds(int reel)
  {
    int &p0 = odds[0];
    int &p1 = odds[1];
    int &p2 = odds[2];
    if (reel == 0)
    {
      if (round >= 1 && round <= 3)
      {
        p0 = 50;
        p1 = 50;
        p2 = 0;
      }
      else
      {
        p0 = 40;
        p1 = 40;
        p2 = 20;
      }
      // The mode just played gives its share to the other two.
      if (previousMode == GameMode::FreeForAll)
      {
        // p0 is cleared last because both halves are taken from it. In round 2 after FreeForAll,
        // 50 / 50 / 0 becomes 0 / 75 / 25; the sum stays 100.
        p1 += p0 / 2;
        p2 += p0 / 2;
        p0 = 0;
      }
      else if (previousMode == GameMode::DeathTag)
      {
        p0 += p1 / 2;
        p2 += p1 / 2;
        p1 = 0;
      }
      else if (previousMode == GameMode::SuddenDeath && round >= 3)
      {
        // In round 5, 40 / 40 / 20 becomes 50 / 50 / 0. In round 3 p2 is already 0 and nothing
        // changes.
        p0 += p2 / 2;
        p1 += p2 / 2;
        p2 = 0;
      }
    }
    else if (reel == 1)
    {
      if (round == 1 || round == 2)
      {
        p0 = 0;
        p1 = 80;
        p2 = 20;
      }
      else
      {
        p0 = 30;
        p1 = 60;
        p2 = 10;
      }
    }
    else if (reel == 2)
    {
      // The same in every round. A reel above 2 matches no branch and keeps the odds of the call
      // before.
      p0 = 40;
      p1 = 35;
      p2 = 25;
    }
  }

  void SlotController::PickReelResult(int reel, int *result)
  {
    SetOdds(reel);
    if (!result)
      return;
    // With odds of 40 / 35 / 25, draws 1 to 39 give 0, 40 to 74 give 1 and 75 to 100 give 2. The
    // last branch is reached only when the odds add up to less than 100, which the sets in SetOdds
    // do not.
    int r = RandomInt(1, 100);
    if (r < odds[0])
      *result = 0;
    else if (r < odds[0] + odds[1])
      *result = 1;
    else if (r >= 100 - odds[2])
      *result = 2;
    else
      *result = 1;
  }

  void SlotController::CheckJackpots(const std::vector<int> &results)
  {
    jackpotA = results.size() >= 3 && results[1] == 1;
    jackpotB = results.size() >= 3 && results[2] == 1;
  }

  void SlotController::OnReelsStopped(std::vector<int> *results)
  {
    // Type 1 has nothing to announce; it only needs finished to start its way out.
    if (type != 0 || !results)
    {
      finished = true;
      return;
    }
    // Fewer than three reels (a tweaked machine) read as result 0 each.
    int r[3] = {0, 0, 0};
    if (results->size() >= 3)
      for (int i = 0; i < 3; ++i)
        r[i] = (*results)[static_cast<std::size_t>(i)];
    std::vector<int> three(r, r + 3);
    CheckJackpots(three);
    GameSpace *space = m_space;
    Handle self = m_self;
    Vec3 at;
    if (Transform *transform = GetOwner() ? GetOwner()->GetComponent<Transform>(EComponent::Transform) : nullptr)
      at = transform->GetTranslation();
    // Copied along with the position, since creating the first jackpot machine may move this
    // component before the second is looked at.
    bool a = jackpotA;
    bool b = jackpotB;
    // Creating objects may move the pools: this component is found again after.
    if (a)
    {
      GameObject *jackpot = MatchObjects::CreateAt(space, "JPSlotMachine", at);
      // side tells the first jackpot machine from the second, which is created at the same place.
      if (BonusSlotController *bonus =
              jackpot ? jackpot->GetComponent<BonusSlotController>(EComponent::BonusSlotController) : nullptr)
        bonus->side = true;
    }
    if (b)
      MatchObjects::CreateAt(space, "JPSlotMachine", at);
    SlotController *self_ = space ? space->GetHandles().GetAs<SlotController>(self) : nullptr;
    if (!self_)
      return;
    // Added once even when both open, so 2.5 becomes 6.0.
    if (a || b)
      self_->leaveDelay += 3.5f;
    static const GameMode MODES[3] = {GameMode::FreeForAll, GameMode::DeathTag, GameMode::SuddenDeath};
    if (r[0] >= 0 && r[0] <= 2)
      self_->mode = MODES[r[0]];
    if (r[1] >= 0 && r[1] <= 2)
      self_->firstModifier = static_cast<GameMod>(r[1]);
    static const GameMod SECOND[3] = {GameMod::Shotguns, GameMod::Coins, GameMod::Missiles};
    if (r[2] >= 0 && r[2] <= 2)
      self_->secondModifier = SECOND[r[2]];
    // Set last, after mode and modifiers are in place, because LogicUpdate starts the way out on
    // it.
    self_->finished = true;
  }

  void SlotController::Arrive(float dt)
  {
    GameObject *owner = GetOwner();
    Transform *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr;
    // Without a Transform the timer stands still and arrived stays false.
    if (!transform)
      return;
    float t = arrivalTimer;
    Vec3 position = transform->GetTranslation();
    float rotation = transform->GetRotation();
    if (type == 0)
    {
      if (t >= 0.3f)
        position.y -= 80.0f;
      else if (t >= 0.2f)
      {
        position.y += 40.0f;
        rotation += 0.035f;
        if (!s_impactPlayed)
        {
          s_impactPlayed = true;
          MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), "impact1");
        }
      }
      else
      {
        position.y -= 20.0f;
        rotation -= 0.017f;
      }
    }
    else if (type == 1)
    {
      float sign = side ? -1.0f : 1.0f;
      if (t >= 0.3f)
        position.x += 50.0f * sign;
      else if (t >= 0.2f)
        position.x -= 20.0f * sign;
      else
        position.x += 10.0f * sign;
    }
    arrivalTimer -= dt;
    if (arrivalTimer <= 0.0f)
    {
      rotation = 0.0f;
      arrived = true;
    }
    transform->SetTranslation(position);
    transform->SetRotation(rotation);
  }

  void SlotController::LogicUpdate(float dt)
  {
    if (!arrived)
      Arrive(dt);
    if (!finished || announced)
      return;
    leaveDelay -= dt;
    if (leaveDelay > 0.0f)
      return;
    GameObject *owner = GetOwner();
    Transform *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr;
    if (!transform || !m_space)
      return;
    Vec3 position = transform->GetTranslation();
    if (type == 0)
    {
      position.y += 80.0f;
      transform->SetTranslation(position);
      if (position.y >= 950.0f)
      {
        // Once: the handlers may take their time to destroy the object.
        announced = true;
        // The choice is copied first, because a handler may move or destroy this component while
        // the calls are running.
        GameSpace *space = m_space;
        Handle object = owner->m_self;
        GameMod first = firstModifier;
        GameMod second = secondModifier;
        GameMode chosen = mode;
        space->GetHooks().Call(Events::SetMods, first, second);
        space->GetHooks().Call(Events::SlotFinished, chosen);
        if (GameObject *again = space->GetObject(object))
          again->Destroy();
      }
    }
    else if (type == 1)
    {
      position.x += side ? 60.0f : -60.0f;
      transform->SetTranslation(position);
      // A step of 60 cannot jump over this band, which is 80 wide: from 101 the machine goes to
      // 41, then to -19 and is destroyed.
      if (position.x >= -40.0f && position.x <= 40.0f)
        owner->Destroy();
    }
  }
}
