-- The game's title screen drawn by LÖVE, the peer of bench/gamefps.cpp. After
-- warming up it prints "love_ms_per_frame <milliseconds>" (the mean of whole
-- frames, present included) and quits. Images are made in memory.
--
--   love bench/lovetitle text   the title's two lines, "Quorvik" and
--                               "Press Start", centred at the title's sizes
--                               and colours on a black picture
--   love bench/lovetitle lit    the same lines over the title's scene: the
--                               floor, the walls and the ledge as repeating
--                               textures, lit by an ambient light and one
--                               light sprite through a light canvas that
--                               multiplies the scene, drawn into a picture
--                               canvas and shown
local frames, warmup = 240, 30
local frame, started = 0, 0
local mode = "text"
local draw

local title, prompt = "Quorvik", "Press Start"

local function textDrawer()
  local big = love.graphics.newFont(100)
  local small = love.graphics.newFont(40)
  local function centred(text, font, height)
    local w, h = 1920, 1080
    love.graphics.setFont(font)
    love.graphics.print(text, (w - font:getWidth(text)) / 2, h * height - font:getHeight() / 2)
  end
  return function()
    love.graphics.setColor(1, 1, 1, 1)
    centred(title, big, 0.22)
    love.graphics.setColor(1, 0.8, 0.2, 1)
    centred(prompt, small, 0.78)
  end
end

-- A 64x64 panel with an edge and a line, like the game's wall and floor art.
local function panelImage(r, g, b)
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local edge = x < 3 or y < 3 or x > 60 or y > 60
    local line = y > 30 and y < 34 and x > 16 and x < 48
    if line then return 0.3, 0.6, 0.9, 1 end
    if edge then return r * 1.4, g * 1.4, b * 1.4, 1 end
    return r, g, b, 1
  end)
  local image = love.graphics.newImage(data)
  image:setWrap("repeat", "repeat")
  return image
end

local function lightImage()
  local data = love.image.newImageData(256, 256)
  data:mapPixel(function(x, y)
    local dx, dy = (x - 128) / 128, (y - 128) / 128
    local a = math.max(0, 1 - math.sqrt(dx * dx + dy * dy))
    return a, a, a, 1
  end)
  return love.graphics.newImage(data)
end

local function litDrawer()
  local text = textDrawer()
  local wall, floor, ledge = panelImage(0.2, 0.22, 0.3), panelImage(0.25, 0.27, 0.35), panelImage(0.3, 0.32, 0.4)
  local light = lightImage()
  local scene = love.graphics.newCanvas(1920, 1080)
  local lights = love.graphics.newCanvas(1920, 1080)
  -- World units to the picture: the origin in the middle, y up.
  local function tiled(image, x, y, sx, sy)
    local w, h = 64 * sx, 64 * sy
    local quad = love.graphics.newQuad(0, 0, w, h, 64, 64)
    return function()
      love.graphics.draw(image, quad, 960 + x - w / 2, 540 - y - h / 2)
    end
  end
  local sprites = {
    tiled(floor, 0, -508, 30, 1),
    tiled(wall, -928, 0, 1, 16),
    tiled(wall, 928, 0, 1, 16),
    tiled(ledge, -520, -150, 6, 0.5),
  }
  return function()
    love.graphics.setCanvas(scene)
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.setColor(1, 1, 1, 1)
    for _, sprite in ipairs(sprites) do sprite() end
    love.graphics.setCanvas(lights)
    love.graphics.clear(0.55, 0.58, 0.68, 1)
    love.graphics.setBlendMode("add")
    love.graphics.setColor(0.5, 0.48, 0.4, 1)
    love.graphics.draw(light, 960, 540 + 120, 0, 6, 4, 128, 128)
    love.graphics.setCanvas(scene)
    love.graphics.setBlendMode("multiply", "premultiplied")
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.draw(lights)
    love.graphics.setBlendMode("alpha")
    love.graphics.setCanvas()
    love.graphics.draw(scene)
    text()
  end
end

function love.load(arg)
  mode = arg[1] or "text"
  draw = mode == "lit" and litDrawer() or textDrawer()
end

function love.run()
  if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
  if love.timer then love.timer.step() end
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    draw()
    love.graphics.present()
    frame = frame + 1
    if frame == warmup then
      started = love.timer.getTime()
    elseif frame == warmup + frames then
      print(string.format("love_ms_per_frame %.3f", (love.timer.getTime() - started) * 1000 / frames))
      io.stdout:flush()
      return 0
    end
  end
end
