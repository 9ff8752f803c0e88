/*
 * Counts a player's coins out of the level logic and turns the total into prize machines. The
 * spawner goes through stages in LogicUpdate: Arrive, one update that makes the coin rain, then
 * Count in every update, which calls Drop at each threshold, until its lifetime runs out. Drop
 * creates a machine and writes player, kind and jackpot into its controller, which falls into
 * place and answers the SlotMachine callbacks. Setup has to come after the spawner's Initialize,
 * which clears fast. Creating objects may move components, so the spawner finds itself again by
 * handle after each creation.
 */
#include "components/match/slots/PersonalSlots.h"

#include <cstdio>
#include <string>

#include "components/audio/SoundPlayer.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/MatchTypes.h"
#include "components/match/slots/SlotMachine.h"
#include "components/transform/Transform.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/Surface.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // The two classes keep separate flags, so a counter's thud does not use up the one for the
  // machines.
  bool PersonalSlotController::s_impactPlayed = false;
  bool PersonalSlotSpawner::s_impactPlayed = false;

  namespace
  {
    constexpr const char *JACKPOT_LOOP = "slot_coin_jackpot";
    // Count reaches these in order, the normal ones at 25 coins an update: 500 after 20 updates,
    // 10000 after 400. The last normal threshold equals NORMAL_CAP, so the third machine falls in
    // the same pass that ends the counting.
    constexpr int NORMAL_THRESHOLDS[PersonalSlotSpawner::MACHINES] = {500, 5000, 10000};
    constexpr int FAST_THRESHOLDS[PersonalSlotSpawner::MACHINES] = {5000, 10000, 50000};
    constexpr int NORMAL_CAP = 10000;
    // Where each player's running count is written on the results screen.
    constexpr float COUNT_POSITIONS[MATCH_PLAYERS][2] = {
        {-480.0f, -105.3f}, {380.0f, -105.3f}, {380.0f, 260.7f}, {-480.0f, 260.7f}};
    // Cumulative weights of the five results of each machine kind.
    constexpr int WEIGHTS[3][5] = {{5, 45, 80, 98, 100}, {5, 35, 70, 95, 100}, {5, 25, 55, 87, 100}};
    constexpr LoadoutItem ITEMS[3] = {LoadoutItem::BonusShields, LoadoutItem::DoubleDamage,
                                      LoadoutItem::ExplosiveBullets};

    Transform *TransformOf(GameObject *object)
    {
      return object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr;
    }

    // The drop and bounce of a counter or a machine, per update: a fall, a
    // small hop with a tilt (and a thud, once in the program's run), a settle.
    // True once the timer has run out.
    bool Fall(GameSpace *space, GameObject *owner, float &timer, float dt, float fall, bool &impactPlayed)
    {
      Transform *transform = TransformOf(owner);
      if (transform)
      {
        Vec3 position = transform->GetTranslation();
        float rotation = transform->GetRotation();
        // The moves are per update while the timer runs by dt, so how far the object travels
        // depends on the length of the updates. From 0.5 down to 0.3 it falls, down to 0.2 it
        // hops, and below that it settles.
        if (timer >= 0.3f)
          position.y += fall;
        else if (timer >= 0.2f)
        {
          position.y += 40.0f;
          rotation += 0.035f;
          if (!impactPlayed)
          {
            impactPlayed = true;
            MatchObjects::PlaySound(space, owner->GetComponentHandle(EComponent::SoundEmitter), "impact1");
          }
        }
        else
        {
          position.y -= 20.0f;
          rotation -= 0.017f;
        }
        transform->SetTranslation(position);
        transform->SetRotation(rotation);
      }
      // Runs even without a Transform, so an object that cannot be moved still finishes arriving.
      timer -= dt;
      if (timer > 0.0f)
        return false;
      // Hop and settle do not cancel out: the settle lasts twice as long but takes back only 0.017
      // for each 0.035, which leaves a little tilt to clear.
      if (transform)
        transform->SetRotation(0.0f);
      return true;
    }
  }

  // Does nothing when total is null or has no spawner. Call it before counting starts: player
  // picks the entry in the level logic, and fast picks the pace, the thresholds and the kind of
  // machine.
  void PersonalSlotSpawner::Setup(GameObject *total, int player, Handle level, bool fast)
  {
    PersonalSlotSpawner *spawner =
        total ? total->GetComponent<PersonalSlotSpawner>(EComponent::PersonalSlotSpawner) : nullptr;
    if (!spawner)
      return;
    spawner->player = player;
    spawner->level = level;
    spawner->fast = fast;
  }

  bool PersonalSlotSpawner::CountingDone(GameObject *total)
  {
    PersonalSlotSpawner *spawner =
        total ? total->GetComponent<PersonalSlotSpawner>(EComponent::PersonalSlotSpawner) : nullptr;
    return spawner && spawner->countingDone;
  }

  // --- the machine ---------------------------------------------------------

  void PersonalSlotController::Initialize()
  {
    arrivalTimer = 0.5f;
    arrived = false;
    jackpot = false;
    if (!m_space)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&PersonalSlotController::LogicUpdate>());
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    // SlotMachine calls SetupReel for each reel while it builds its row, PickReelResult when a
    // reel is about to stop and PayOut after the last one has stopped.
    if (SlotMachine *machine = owner->GetComponent<SlotMachine>(EComponent::SlotMachine))
    {
      machine->SetReelSetupCallback(m_self, BindFunction<&PersonalSlotController::SetupReel>());
      machine->SetFinishedCallback(m_self, BindFunction<&PersonalSlotController::PayOut>());
      machine->SetReelResultCallback(m_self, BindFunction<&PersonalSlotController::PickReelResult>());
    }
    MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), "slot_digital_coin");
  }

  void PersonalSlotController::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void PersonalSlotController::LogicUpdate(float dt)
  {
    if (!arrived)
      Arrive(dt);
  }

  void PersonalSlotController::Arrive(float dt)
  {
    if (Fall(m_space, GetOwner(), arrivalTimer, dt, -80.0f, s_impactPlayed))
      arrived = true;
  }

  void PersonalSlotController::SetupReel(int, int *spin, int *stop)
  {
    if (!spin || !stop)
      return;
    if (jackpot)
    {
      // slotOptions is written directly: SetSlotOptions would call Rebuild, which is what called
      // this method, and the two would recurse without end. Rebuild reads the value after this
      // call, so each symbol becomes a third of the strip.
      if (GameObject *owner = GetOwner())
        if (SlotMachine *machine = owner->GetComponent<SlotMachine>(EComponent::SlotMachine))
          machine->slotOptions = 3;
      *spin = *stop = Surface::GetTextureID("gold_reel.png");
      return;
    }
    // With a bad kind or player the textures Rebuild put in stay as they are.
    if (kind < 0 || kind > 2 || !IsPlayerNumber(player))
      return;
    char name[48];
    // Numbers in the file names start at 1: player 0 with kind 2 gives p1_reel3.png.
    std::snprintf(name, sizeof name, "p%d_reel%d.png", player + 1, kind + 1);
    *spin = *stop = Surface::GetTextureID(name);
  }

  // For a jackpot, draws 0 to 69 give 0, 70 to 94 give 1 and the rest 2. For kind 0, a draw of 45
  // gives 1, because 45 is the first weight not below it, and 46 gives 2.
  int PersonalSlotController::ResultFor(int kind, bool jackpot, int r)
  {
    if (jackpot)
      return r <= 69 ? 0 : (r <= 94 ? 1 : 2);
    if (kind < 0 || kind > 2)
      return 0;
    for (int result = 0; result < 5; ++result)
      if (WEIGHTS[kind][result] >= r)
        return result;
    return 4;
  }

  void PersonalSlotController::PickReelResult(int, int *result)
  {
    if (result)
      *result = ResultFor(kind, jackpot, RandomInt(0, 99));
  }

  void PersonalSlotController::PayOut(std::vector<int> *results)
  {
    GameSpace *space = m_space;
    GameObject *owner = GetOwner();
    if (!space || !owner)
      return;
    // Switched off before the results are looked at, so the shower ends even when nothing is paid.
    if (BasicParticleSystem *shower = owner->GetComponent<BasicParticleSystem>(EComponent::BasicParticleSystem))
      shower->SetActive(false);
    // Only the first reel pays; the others are decoration.
    if (!results || results->empty())
      return;
    int result = results->front();
    HookManager &hooks = space->GetHooks();
    if (jackpot)
    {
      // Results 0, 1 and 2 are handed on as 1, 2 and 3.
      if (result >= 0 && result <= 2)
        hooks.Call(Events::GivePlayerChip, player, result + 1);
      return;
    }
    switch (result)
    {
    case 0:
      hooks.Call(Events::GivePlayerChip, player, 1);
      break;
    case 1:
      hooks.Call(Events::GivePlayerCoins, player, 2500);
      break;
    case 2:
      if (kind >= 0 && kind <= 2)
        hooks.Call(Events::GivePlayerItem, player, ITEMS[kind]);
      break;
    case 3:
      hooks.Call(Events::GivePlayerCoins, player, 7500);
      break;
    case 4:
      hooks.Call(Events::GivePlayerCoins, player, 15000);
      break;
    default:
      break;
    }
  }

  // --- the counter ---------------------------------------------------------

  void PersonalSlotSpawner::Initialize()
  {
    // Only the state listed here is reset; count, tier, player and level keep their values, and
    // fast waits for Setup.
    arrivalTimer = 0.5f;
    arrived = false;
    countingDone = false;
    coinRainStopped = false;
    doneReceived = false;
    fast = false;
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&PersonalSlotSpawner::LogicUpdate>());
    hooks.Connect(Events::Draw, m_self, BindFunction<&PersonalSlotSpawner::Draw>());
    hooks.Connect(Events::PersonalSlotDone, m_self, BindFunction<&PersonalSlotSpawner::OnPersonalSlotDone>());
  }

  void PersonalSlotSpawner::Remove()
  {
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Disconnect(Events::LogicUpdate, m_self);
    hooks.Disconnect(Events::Draw, m_self);
    hooks.Disconnect(Events::PersonalSlotDone, m_self);
  }

  void PersonalSlotSpawner::Arrive(float dt)
  {
    if (!Fall(m_space, GetOwner(), arrivalTimer, dt, -40.0f, s_impactPlayed))
      return;
    arrived = true;
    if (GameObject *owner = GetOwner())
      if (SoundPlayer *loops = owner->GetComponent<SoundPlayer>(EComponent::SoundPlayer))
        loops->PlayLoop(JACKPOT_LOOP);
  }

  void PersonalSlotSpawner::LogicUpdate(float dt)
  {
    GameSpace *space = m_space;
    Handle self = m_self;
    if (!space)
      return;
    if (!arrived)
    {
      Arrive(dt);
      return;
    }
    if (!coinRainCreated)
    {
      Vec3 at;
      if (Transform *transform = TransformOf(GetOwner()))
        at = transform->GetTranslation();
      // Set before the creation so that it holds wherever the component ends up, and a rain that
      // could not be made is not tried again.
      coinRainCreated = true;
      GameObject *rain = MatchObjects::CreateAt(space, "coin_rain", at + Vec3(72.0f, 64.0f, 0.0f));
      Handle made = rain ? rain->m_self : Handle::null;
      // Creating may have moved this component.
      PersonalSlotSpawner *again = space->GetHandles().GetAs<PersonalSlotSpawner>(self);
      if (!again)
        return;
      again->coinRain = made;
      again->LogicUpdateCounting(dt);
      return;
    }
    LogicUpdateCounting(dt);
  }

  void PersonalSlotSpawner::LogicUpdateCounting(float dt)
  {
    GameSpace *space = m_space;
    Handle self = m_self;
    if (fast)
      CountCoinsFast();
    else
      CountCoins();
    // A machine dropped meanwhile may have moved this component.
    PersonalSlotSpawner *again = space->GetHandles().GetAs<PersonalSlotSpawner>(self);
    if (!again)
      return;
    // The 15 units of lifetime begin once the counter has landed; PersonalSlotDone sets them to 5.
    // Without that event the counter still clears itself away.
    again->lifetime -= dt;
    if (again->lifetime > 0.0f)
      return;
    // The counter's own object goes last, because the handles of the machines and the rain are
    // read from this component.
    for (Handle machine : again->machines)
      if (GameObject *object = space->GetObject(machine))
        object->Destroy();
    if (GameObject *rain = space->GetObject(again->coinRain))
      rain->Destroy();
    if (GameObject *owner = again->GetOwner())
      owner->Destroy();
  }

  void PersonalSlotSpawner::CountCoins() { Count(25, true, NORMAL_THRESHOLDS, false); }

  void PersonalSlotSpawner::CountCoinsFast()
  {
    Count(count > NORMAL_CAP ? 100 : 50, false, FAST_THRESHOLDS, true);
  }

  void PersonalSlotSpawner::StopCoinRain()
  {
    coinRainStopped = true;
    GameObject *rain = m_space ? m_space->GetObject(coinRain) : nullptr;
    if (BasicParticleSystem *shower =
            rain ? rain->GetComponent<BasicParticleSystem>(EComponent::BasicParticleSystem) : nullptr)
      shower->SetActive(false);
  }

  void PersonalSlotSpawner::Count(int perUpdate, bool stopAtCap, const int (&thresholds)[MACHINES], bool jackpots)
  {
    GameObject *levelObject = m_space ? m_space->GetObject(level) : nullptr;
    Level1_Logic *logic =
        levelObject ? levelObject->GetComponent<Level1_Logic>(EComponent::Level1_Logic) : nullptr;
    // A player number outside the table counts nothing, like a missing level logic.
    int *coins = logic && IsPlayerNumber(player) ? &logic->coins[player] : nullptr;
    // Coins are moved, not copied: each one counted is taken off the player's coins in the level
    // logic. Once countingDone is set, the rest stays there.
    if (!countingDone)
      // Coins below zero (a script's doing) are not counted up toward zero.
      for (int i = 0; i < perUpdate && coins && *coins > 0 && tier < MACHINES; ++i)
      {
        ++count;
        --*coins;
      }
    bool spent = !coins || *coins <= 0;
    if ((stopAtCap && count >= NORMAL_CAP) || spent)
    {
      // Not taken back by later passes, so coins the player gets after this point are not counted.
      countingDone = true;
      if (!coinRainStopped)
        StopCoinRain();
    }
    // At most one machine falls per update. tier is raised before Drop, which may move this
    // component, and the break leaves the loop before tier is read again.
    for (int k = 1; k <= MACHINES; ++k)
      if (tier == k - 1 && count >= thresholds[k - 1])
      {
        tier = k;
        Drop(k, jackpots);
        break;
      }
  }

  void PersonalSlotSpawner::SpawnMachine(int k) { Drop(k, false); }

  void PersonalSlotSpawner::SpawnJackpotMachine(int k) { Drop(k, true); }

  void PersonalSlotSpawner::Drop(int k, bool jackpotMachine)
  {
    if (k < 1 || k > MACHINES || !m_space)
      return;
    GameSpace *space = m_space;
    Handle self = m_self;
    Vec3 at;
    if (Transform *transform = TransformOf(GetOwner()))
      at = transform->GetTranslation();
    // Each machine starts 800 above the counter and 180 further along x than the one before: k = 1
    // at x - 32, k = 3 at x + 328.
    at += Vec3(-32.0f, 800.0f, 0.0f) + Vec3(180.0f * static_cast<float>(k - 1), 0.0f, 0.0f);
    if (k == MACHINES)
      countingDone = true;
    int forPlayer = player;
    GameObject *machine = MatchObjects::CreateAt(space, "playerSlotMachine", at);
    Handle made = machine ? machine->m_self : Handle::null;
    if (PersonalSlotController *controller =
            machine ? machine->GetComponent<PersonalSlotController>(EComponent::PersonalSlotController) : nullptr)
    {
      controller->player = forPlayer;
      controller->kind = k - 1;
      if (jackpotMachine)
        controller->jackpot = true;
    }
    if (PersonalSlotSpawner *again = space->GetHandles().GetAs<PersonalSlotSpawner>(self))
      again->machines[k - 1] = made;
  }

  void PersonalSlotSpawner::Draw()
  {
    // The player check also keeps the index into COUNT_POSITIONS in range.
    if (count == 0 || !IsPlayerNumber(player))
      return;
    std::string text = std::to_string(count);
    Surface::SetPos(COUNT_POSITIONS[player][0], COUNT_POSITIONS[player][1]);
    Surface::SetColorEx(0.9f, 0.9f, 0.15f, 1.0f);
    Surface::SetRotation(0.0f);
    Surface::DrawString(text.c_str(), 30.0f, 30.0f, 1);
  }

  void PersonalSlotSpawner::OnPersonalSlotDone()
  {
    // A repeated event must not start the 5 over.
    if (doneReceived)
      return;
    lifetime = 5.0f;
    doneReceived = true;
    if (GameObject *owner = GetOwner())
      if (SoundPlayer *loops = owner->GetComponent<SoundPlayer>(EComponent::SoundPlayer))
        loops->StopLoop(JACKPOT_LOOP);
  }
}
