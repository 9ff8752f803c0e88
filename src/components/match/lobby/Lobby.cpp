/*
 * Steps the lobby through three states, one per frame update: state 0 lands it and creates the
 * join texts, state 1 creates robots for the joined flags, and state 2 lifts it away and changes
 * the level. A JoinText reports back in two ways, by setting its static joined flag and by setting
 * m_startRequested on the controller found through m_lobby. The GameStart event then makes the
 * join and tutorial texts destroy themselves. Creating objects or calling hooks can move or remove
 * the controller, so handles are kept and resolved again after such calls.
 */
#include "components/match/lobby/Lobby.h"

#include "components/audio/SoundPlayer.h"
#include "components/graphics/Sprite.h"
#include "components/input/GamePad.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/MatchObjects.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "modules/functionbinding/Function.h"
#include "systems/audio/SoundInstance.h"
#include "systems/input/InputManager.h"
#include "systems/input/Skynet.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  bool LobbyController::joined[MATCH_PLAYERS] = {};
  bool LobbyController::s_impactPlayed = false;

  namespace
  {
    // Indexed by the player number, which starts at 0, so player 0 is made from "Player1".
    const char *const PLAYER_ARCHETYPES[MATCH_PLAYERS] = {"Player1", "Player2", "Player3", "Player4"};
    constexpr unsigned KEY_ENTER = 13;
    constexpr unsigned KEY_A = 65;
    constexpr int BUTTON_A = 0;
    constexpr int BUTTON_START = 12;

    constexpr unsigned EVERY_GROUP = 0xffffffffu;

    // A timed override for every light group, the other numbers at their defaults.
    void SendLights(GameSpace *space, float duration, float level, unsigned fx, float value1, float value5)
    {
      LightingEventArgs args;
      args.duration = duration;
      args.permanent = false;
      // The level fills all four channels, the fourth included: 0.3 gives {0.3, 0.3, 0.3, 0.3}.
      args.settings.color = LightColor{level, level, level, level};
      args.settings.fx = fx;
      args.settings.value1 = value1;
      args.settings.value5 = value5;
      space->GetHooks().Call(Events::LightingEvent, EVERY_GROUP, args);
    }

    void Move(GameObject *object, float dy)
    {
      // A null object, or one without a Transform, is left where it is.
      if (Transform *place = object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr)
      {
        Vec3 position = place->GetTranslation();
        position.y += dy;
        place->SetTranslation(position);
      }
    }
  }

  LobbyController::LobbyController()
  {
    // The flags are static and outlive a lobby, so players from an earlier one would otherwise
    // count as joined. The join texts that set them are created later, in Arrive, so no new join
    // is lost.
    for (bool &flag : joined)
      flag = false;
  }

  void LobbyController::Initialize()
  {
    m_landTimer = 0.5f;
    m_musicStarted = false;
    m_shutdownPlayed = false;
    // The bot must not drive the pads while players join.
    if (g_Skynet)
      g_Skynet->m_on = 0;
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&LobbyController::LogicUpdate>());
    hooks.Connect(Events::PlayerDied, m_self, BindFunction<&LobbyController::OnPlayerDied>());
    if (GameObject *owner = GetOwner())
      m_soundPlayer = owner->GetComponentHandle(EComponent::SoundPlayer);
  }

  void LobbyController::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  // Only the handle is dropped; the joined flag stays set. Joining then sees a joined player
  // without an object and creates the robot again at its own spawn position.
  void LobbyController::OnPlayerDied(int player, int)
  {
    // Made again on the next frame.
    if (IsPlayerNumber(player))
      m_players[player] = Handle::null;
  }

  void LobbyController::LogicUpdate(float dt)
  {
    // Copied to locals because the members can't be read through this once a step has moved the
    // component.
    GameSpace *space = m_space;
    Handle self = m_self;
    if (!space)
      return;
    // One step runs per frame, so a state set inside a step takes effect on the next frame.
    if (state == 0)
      Arrive(dt);
    else if (state == 1)
      Joining();
    else if (state == 2)
      Leave(dt);
    // The steps create objects and may move this component.
    LobbyController *again = space->GetHandles().GetAs<LobbyController>(self);
    if (!again)
      return;
    if (!again->m_musicStarted)
    {
      // Set before the lookup, so a lobby without a sound player tries once and then stays silent.
      again->m_musicStarted = true;
      if (SoundPlayer *music = space->GetHandles().GetAs<SoundPlayer>(again->m_soundPlayer))
      {
        SoundInstance record(0.95f);
        music->Play("QuelmBass", &record);
      }
    }
    // Accepted in every state but acted on only in Joining: Enter pressed during the landing is
    // remembered and starts the match as soon as joining opens.
    if (Keyboard::IsPressed(KEY_ENTER))
      again->m_startRequested = true;
  }

  void LobbyController::Arrive(float dt)
  {
    if (!m_joinTextsMade)
    {
      // Set before anything is created, because the early return below would otherwise lead to a
      // second set of texts on the next frame.
      m_joinTextsMade = true;
      GameSpace *space = m_space;
      Handle self = m_self;
      GameObject *owner = GetOwner();
      Handle lobby = owner ? owner->m_self : Handle::null;
      // The positions are copied out first, since m_spawnPositions belongs to this object and
      // creating the first text may already move it.
      Vec3 places[MATCH_PLAYERS];
      for (int i = 0; i < MATCH_PLAYERS; ++i)
        places[i] = m_spawnPositions[i];
      for (int i = 0; i < MATCH_PLAYERS; ++i)
      {
        GameObject *text = MatchObjects::CreateAt(space, "JoinText", places[i]);
        if (JoinText *join = text ? text->GetComponent<JoinText>(EComponent::JoinText) : nullptr)
        {
          // A new text has playerNum -1, which Join refuses, so it can't join anyone until this is
          // filled in.
          join->playerNum = i;
          join->m_lobby = lobby;
        }
      }
      // Creating moved the pools, perhaps: go on next frame from the new place.
      if (space->GetHandles().GetAs<LobbyController>(self) != this)
        return;
    }
    if (!m_landed)
      Land(dt);
    // This runs alongside the landing. With 1.0 s here and 0.5 s in m_landTimer, the lobby rests
    // for about half a second before players can join.
    m_arriveTime -= dt;
    if (m_arriveTime <= 0.0f)
      state = 1;
  }

  // Moves in three phases as the timer falls from 0.5: down 80 per call until 0.3, up 40 until
  // 0.2, then down 20 until 0. At 60 calls a second that is about 12, 6 and 12 calls, so the
  // rebound of 240 and the settling of 240 cancel and a drop of about 960 remains.
  void LobbyController::Land(float dt)
  {
    GameObject *owner = GetOwner();
    float t = m_landTimer;
    if (t >= 0.3f)
      Move(owner, -80.0f);
    else if (t >= 0.2f)
    {
      // The impact belongs to the first call of the rebound; the flag keeps the later calls of
      // that phase from repeating it.
      if (!s_impactPlayed && owner)
      {
        s_impactPlayed = true;
        MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), "impact1");
      }
      Move(owner, 40.0f);
    }
    else
      Move(owner, -20.0f);
    m_landTimer -= dt;
    if (m_landTimer <= 0.0f)
      m_landed = true;
  }

  void LobbyController::Joining()
  {
    GameSpace *space = m_space;
    Handle self = m_self;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      // Resolved again on each pass, since creating the previous player may have moved the
      // controller.
      LobbyController *lobby = space->GetHandles().GetAs<LobbyController>(self);
      if (!lobby)
        return;
      // True both for a fresh join and for a robot that has died, so one path serves the first
      // spawn and the respawn.
      if (!joined[i] || space->GetObject(lobby->m_players[i]))
        continue;
      Vec3 at = lobby->m_spawnPositions[i];
      GameObject *player = MatchObjects::CreateAt(space, PLAYER_ARCHETYPES[i], at);
      Handle made = player ? player->m_self : Handle::null;
      // The controller may have moved during the creation, so the handle is stored through a fresh
      // lookup. If creation failed, null is stored and the next frame tries again.
      if (LobbyController *still = space->GetHandles().GetAs<LobbyController>(self))
        still->m_players[i] = made;
    }
    LobbyController *lobby = space->GetHandles().GetAs<LobbyController>(self);
    if (!lobby || !lobby->m_startRequested)
      return;
    // State and timer are written before GameStart goes out, because the pointer may no longer
    // hold after the call.
    lobby->state = 2;
    lobby->m_leaveTimer = 3.5f;
    space->GetHooks().Call(Events::GameStart);
    lobby = space->GetHandles().GetAs<LobbyController>(self);
    if (!lobby)
      return;
    if (SoundPlayer *music = space->GetHandles().GetAs<SoundPlayer>(lobby->m_soundPlayer))
      music->Stop("QuelmBass", 0);
    // State 2 is already set, so Joining no longer runs and can't bring these players back
    // although their joined flags remain.
    for (Handle player : lobby->m_players)
      if (GameObject *object = space->GetObject(player))
        object->Destroy();
    // Every group strobes between 5.0 and 0.6 every 0.02 s for two seconds.
    SendLights(space, 2.0f, 0.3f, BlockLights::FX_BLINK, 0.6f, 0.02f);
  }

  void LobbyController::PlayShutdownSounds()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    Handle emitter = owner->GetComponentHandle(EComponent::SoundEmitter);
    MatchObjects::PlaySound(m_space, emitter, "switch_off");
    MatchObjects::PlaySound(m_space, emitter, "power_shutdown");
  }

  void LobbyController::Leave(float dt)
  {
    Move(GetOwner(), 80.0f);
    if (!m_shutdownPlayed)
    {
      m_shutdownPlayed = true;
      PlayShutdownSounds();
    }
    m_leaveTimer -= dt;
    // Joining set the timer to 3.5 s. The end is tested first, so the lights-out branch only runs
    // while time is left.
    if (m_leaveTimer <= 0.0f)
    {
      // Undoes the switch-off in Initialize, so the bot may act again in the next level.
      if (g_Skynet)
        g_Skynet->m_on = 1;
      GameObject *owner = GetOwner();
      if (g_Engine)
        g_Engine->ChangeLevel("Asteroid");
      if (owner)
        owner->Destroy();
    }
    else if (m_leaveTimer <= 1.75f && !m_darknessSent)
    {
      // The branch holds on every frame of the last 1.75 s, so the flag limits it to one event.
      // The override lasts 2.75 s, a second longer than the way out, and so doesn't end before the
      // level changes.
      m_darknessSent = true;
      // Dark for the rest of the way out.
      SendLights(m_space, 2.75f, 0.1f, BlockLights::FX_STATIC, 2.75f, 0.0f);
    }
  }

  void JoinText::Initialize()
  {
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&JoinText::LogicUpdate>());
    hooks.Connect(Events::GameStart, m_self, BindFunction<&JoinText::OnGameStart>());
    if (GameObject *owner = GetOwner())
    {
      transform = owner->GetComponentHandle(EComponent::Transform);
      sprite = owner->GetComponentHandle(EComponent::Sprite);
    }
  }

  void JoinText::Remove()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::GameStart, m_self);
  }

  void JoinText::OnGameStart()
  {
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }

  void JoinText::Pulse(float dt)
  {
    Sprite *picture = m_space ? m_space->GetHandles().GetAs<Sprite>(sprite) : nullptr;
    if (!picture)
      return;
    // A reference into the sprite, so the steps below change the picture directly. Alpha swings
    // between 0.5 and 1.0 at 5 per second, about 0.1 s each way; at 0.02 s per frame that is five
    // steps of 0.1. Direction turns after a limit is reached, so a long frame can overshoot by
    // part of a step.
    float &alpha = picture->Color.w;
    alpha += m_pulseUp ? 5.0f * dt : -5.0f * dt;
    if (alpha <= 0.5f)
      m_pulseUp = true;
    if (alpha >= 1.0f)
      m_pulseUp = false;
  }

  void JoinText::Join()
  {
    // Guards the array write below against the default of -1.
    if (!IsPlayerNumber(playerNum))
      return;
    LobbyController::joined[playerNum] = true;
    // The text stays hidden because m_joined, set next, stops Pulse from raising alpha again.
    if (Sprite *picture = m_space ? m_space->GetHandles().GetAs<Sprite>(sprite) : nullptr)
      picture->Color.w = 0.0f;
    m_joined = true;
    if (GameObject *owner = GetOwner())
      MatchObjects::PlaySound(m_space, owner->GetComponentHandle(EComponent::SoundEmitter), "select");
  }

  void JoinText::LogicUpdate(float dt)
  {
    GameObject *owner = GetOwner();
    GamePad *pad = owner ? owner->GetComponent<GamePad>(EComponent::GamePad) : nullptr;
    // Set on every update because playerNum is filled in only after the text has been created. It
    // must come before the button tests, which read the pad of that index.
    if (pad)
      pad->SetGamepadIndex(playerNum);
    if (!m_joined)
      Pulse(dt);
    bool padJoin = pad && pad->ButtonPressed(BUTTON_A) && !m_joined;
    // Only the text on pad 0 listens to the keyboard, so the A key joins the first player and
    // nobody else.
    bool keyJoin = pad && pad->GetGamepadIndex() == 0 && Keyboard::IsPressed(KEY_A);
    if (padJoin || keyJoin)
      Join();
    // Start counts from a player who hasn't joined as well. The request is only a flag, and
    // Joining carries it out.
    if (pad && pad->ButtonPressed(BUTTON_START) && m_space)
    {
      GameObject *lobby = m_space->GetObject(m_lobby);
      if (LobbyController *controller = lobby ? lobby->GetComponent<LobbyController>(EComponent::LobbyController) : nullptr)
        controller->m_startRequested = true;
    }
  }

  // Takes no input and changes nothing per frame; GameStart is what ends it.
  void TutorialText::Initialize()
  {
    if (!m_space)
      return;
    HookManager &hooks = m_space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&TutorialText::LogicUpdate>());
    hooks.Connect(Events::GameStart, m_self, BindFunction<&TutorialText::OnGameStart>());
  }

  void TutorialText::Remove()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::GameStart, m_self);
  }

  void TutorialText::LogicUpdate(float) {}

  void TutorialText::OnGameStart()
  {
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }
}
