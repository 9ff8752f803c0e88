-- The Intro screen: the game's title and the prompt to start, centred on the
-- picture, drawn with the interface while the Intro level's HUD space exists.
-- Sizes follow the picture's height, so the screen looks the same in any
-- window.

local title = "Quorvik"
local prompt = "Press Start"

-- Centres one line of text on the picture at the given height (a fraction of
-- the picture's height, measured to the line's middle).
local function centred(text, size, font, height)
  local w, h = GetScrW(), GetScrH()
  local extent = surface.MeasureString(text, size, font)
  surface.SetPos((w - extent.x) / 2, h * height - extent.y / 2)
  surface.DrawString(text, size, font)
end

hook.Add("GuiDraw", "IntroTitle", function()
  if not gamespace.spaces["IntroHud"] then
    return
  end
  local scale = GetScrH() / 1080
  -- Whatever drew before may have left the draw state turned or tinted.
  surface.SetRotation(0)
  surface.ForceZ(false, 0)

  surface.SetColorEx(1, 1, 1, 1)
  centred(title, 100 * scale, surface.GetFontID("BN_Jinx"), 0.22)

  surface.SetColorEx(1, 0.8, 0.2, 1)
  centred(prompt, 40 * scale, surface.GetFontID("Arial"), 0.78)
end)

-- Start on any pad (or A), or Enter on the keyboard, leads on to the lobby,
-- where the players join; only while the title runs, so a press in the
-- editor (an Enter that confirms a typed value) keeps the level open.
local KEY_ENTER = 13
local BUTTON_A = 0
local BUTTON_START = 12

local function startPressed()
  if KeyIsPressed(KEY_ENTER) then
    return true
  end
  for i = 0, 3 do
    local pad = GamePad(i)
    if pad and pad:Connected() and (pad:ButtonPressed(BUTTON_START) or pad:ButtonPressed(BUTTON_A)) then
      return true
    end
  end
  return false
end

hook.Add("LogicUpdate", "IntroTitle", function()
  if gamespace.Running("IntroHud") and startPressed() then
    engine.ChangeLevel("Lobby")
  end
end)

-- The title plays the game's theme from its first update in a running space
-- on (not while the editor edits it); the loop ends when the Intro level's
-- objects go, as the lobby starts its own music.
local TitleMusic = {}

function TitleMusic:Attach()
  hook.Add("LogicUpdate", self.hookId, function()
    if self.started or not gamespace.Running(self.space) then
      return
    end
    self.started = true
    local space = engine.GetSpace(self.space)
    local object = space and space:GetObject(self.owner)
    local player = object and object:GetComponent(ComponentDB.SoundPlayer)
    if player then
      player:PlayLoop("quelm")
    end
  end)
end

function TitleMusic:Remove()
  if self.hookId then
    hook.Remove("LogicUpdate", self.hookId)
  end
end

components.Register("TitleMusic", TitleMusic)
