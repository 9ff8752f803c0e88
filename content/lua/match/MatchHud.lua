-- The arena's heads-up display: one panel per player in the corners of the
-- picture with the player's coins, chips and health, read every frame from
-- the match object this script component sits on. Sizes follow the
-- picture's height, so it looks the same in any window.

local MatchHud = {}

-- Player colours, as the robots are tinted.
local colours = {
  { 0.5, 1.0, 0.5 },
  { 0.9, 0.25, 0.2 },
  { 0.75, 0.35, 0.75 },
  { 0.4, 0.78, 0.78 },
}

-- A corner per player, the corner of its spawn ring, its coin total and its
-- personal slot machines: 1 bottom left, 2 bottom right, 3 top right, 4 top
-- left.
local corners = {
  { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 },
}

-- The full hit points a robot starts a life with, for the health bar.
local fullHealth = 50

local function component(self, id)
  local space = engine.GetSpace(self.space)
  local object = space and space:GetObject(self.owner)
  return object and object:GetComponent(id) or nil
end

local function panel(i, logic, chips, font, scale)
  local w, h = GetScrW(), GetScrH()
  -- Small and tight in the corner, over the arena's frame, so that it stays
  -- clear of the spawn ring beside it and of robots on the floor.
  local pw, ph, margin = 250 * scale, 64 * scale, 8 * scale
  local corner = corners[i]
  local x = corner[1] == 0 and margin or w - margin - pw
  local y = corner[2] == 0 and margin or h - margin - ph
  local c = colours[i]
  local player = i - 1

  surface.SetColorEx(0.05, 0.06, 0.12, 0.75)
  surface.DrawRect(x, y, pw, ph)
  surface.SetColorEx(c[1], c[2], c[3], 1)
  surface.DrawRect(x, y, pw, 3 * scale)

  surface.SetPos(x + 8 * scale, y + 8 * scale)
  surface.DrawString("P" .. i, 26 * scale, font)

  local coins = logic:GetPlayerCoins(player)
  surface.SetColorEx(0.98, 0.8, 0.16, 1)
  surface.SetPos(x + 66 * scale, y + 6 * scale)
  surface.DrawString(tostring(coins) .. " coins", 22 * scale, font)

  local chipCount = chips and chips:GetPlayerChips(player) or 0
  surface.SetColorEx(0.92, 0.3, 0.25, 1)
  surface.SetPos(x + 66 * scale, y + 30 * scale)
  surface.DrawString(tostring(chipCount) .. " chips", 18 * scale, font)

  -- Health: a bar that empties as the robot is hurt; grey while it is dead.
  local health = logic:GetPlayerHealth(player)
  local fraction = math.max(0, math.min(1, health / fullHealth))
  local bx, by, bw, bh = x + 8 * scale, y + ph - 10 * scale, pw - 16 * scale, 5 * scale
  surface.SetColorEx(0.25, 0.25, 0.3, 1)
  surface.DrawRect(bx, by, bw, bh)
  if fraction > 0 then
    surface.SetColorEx(c[1], c[2], c[3], 1)
    surface.DrawRect(bx, by, bw * fraction, bh)
  end
end

function MatchHud:Attach()
  hook.Add("GuiDraw", self.hookId, function()
    local logic = component(self, ComponentDB.Level1_Logic)
    if not logic then
      return
    end
    local chips = component(self, ComponentDB.ChipController)
    local scale = GetScrH() / 1080
    -- Whatever drew before may have left the draw state turned or tinted.
    surface.SetRotation(0)
    surface.ForceZ(false, 0)
    local font = surface.GetFontID("aircruiser")
    for i = 1, 4 do
      panel(i, logic, chips, font, scale)
    end
  end)
end

function MatchHud:Remove()
  if self.hookId then
    hook.Remove("GuiDraw", self.hookId)
  end
end

components.Register("MatchHud", MatchHud)
