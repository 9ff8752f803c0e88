-- The peers of our benchmarks, drawn by LÖVE in a 1920x1080 window. After
-- warming up each prints "love_ms_per_frame <milliseconds>" (the mean of whole
-- frames, present included) and quits. Images are made in memory, so the peer
-- reads no files of ours but the frame handed to it.
--
--   love bench/love N           N sprites of 4 textures on 3 layers, the
--                               textures alternating sprite by sprite and the
--                               list walked once per layer (love.run's sleep
--                               kept): the figure of the first peer
--   love bench/love sprites N   the same sprites as a LÖVE user draws them: one
--                               list per layer and texture, no sleep
--   love bench/love frame FILE canvas|window [grouped]
--                               a frame recorded from our renderer (see
--                               bench/fullmatch.cpp): every layer's sprites,
--                               and for a lit layer a light canvas of light
--                               sprites and point lights, the multiply, the
--                               emissive sprites and the composite, into a
--                               picture canvas shown at the end, or straight
--                               onto the window; "grouped" draws each list of
--                               a layer texture by texture, as the "sprites"
--                               peer does, instead of in the recorded order
local frames, warmup = 60, 10
local frame, started = 0, 0
local mode, count = "legacy", 1000
local sleeps = true
local draw

local function nextValueFrom(seed)
  return function()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return (seed - seed % 256) / 256 / 16777216
  end
end

local function solidImages()
  local colours = {{1, 0.2, 0.2}, {0.2, 0.4, 1}, {0.2, 1, 0.3}, {1, 1, 1}}
  local images = {}
  for i = 1, 4 do
    local data = love.image.newImageData(32, 32)
    local c = colours[i]
    data:mapPixel(function() return c[1], c[2], c[3], 1 end)
    images[i] = love.graphics.newImage(data)
  end
  return images
end

local function makeSprites()
  local images, sprites = solidImages(), {}
  local nextValue = nextValueFrom(12345)
  for i = 0, count - 1 do
    sprites[#sprites + 1] = {layer = i % 3, texture = math.floor(i / 3) % 4 + 1,
      x = nextValue() * 1920, y = nextValue() * 1080, r = nextValue() * 6.28, s = 0.5 + nextValue()}
  end
  return images, sprites
end

local function legacySprites()
  local images, sprites = makeSprites()
  return function()
    for layer = 0, 2 do
      for i = 1, #sprites do
        local s = sprites[i]
        if s.layer == layer then
          love.graphics.draw(images[s.texture], s.x, s.y, s.r, s.s, s.s, 16, 16)
        end
      end
    end
  end
end

local function groupedSprites()
  local images, sprites = makeSprites()
  local lists = {}
  for layer = 0, 2 do
    lists[layer] = {}
    for t = 1, 4 do lists[layer][t] = {} end
  end
  for _, s in ipairs(sprites) do
    local list = lists[s.layer][s.texture]
    list[#list + 1] = s
  end
  return function()
    for layer = 0, 2 do
      for t = 1, 4 do
        local image, list = images[t], lists[layer][t]
        for i = 1, #list do
          local s = list[i]
          love.graphics.draw(image, s.x, s.y, s.r, s.s, s.s, 16, 16)
        end
      end
    end
  end
end

-- The point lights' falloff as our light shader has it: positions are pixels
-- of the light canvas, colours carry the intensity in w, the attenuation terms
-- arrive divided by 15000.
local lightShaderCode = [[
uniform vec4 Attenuation[100];
uniform vec4 LightColor[100];
uniform vec4 LightPosition[100];
uniform int LightCount;
vec4 effect(vec4 colour, Image texture, vec2 texcoord, vec2 pixel)
{
  vec3 light = vec3(0.0);
  for (int i = 0; i < LightCount; ++i)
  {
    vec3 offset = vec3(pixel - LightPosition[i].xy, LightPosition[i].z);
    float d = length(offset);
    vec3 k = Attenuation[i].xyz * 15000.0;
    float falloff = 1.0 / (1.0 + k.x + k.y * d + k.z * d * d);
    light += LightColor[i].rgb * LightColor[i].w * falloff;
  }
  return vec4(min(light, vec3(1.0)), 1.0);
}
]]

local function words(line)
  local out = {}
  for w in line:gmatch("%S+") do out[#out + 1] = w end
  return out
end

-- The frame file: "texture ID W H", then per layer "layer LIT", its sprites
-- "a|l|e TEXTURE x y r sx sy qx qy qw qh r g b a" (alpha, light, emissive) and
-- point lights "p x y z r g b intensity constant linear quadratic left top
-- right bottom" (a box of -1s: the light reaches everywhere).
local function groupByTexture(list, ids)
  local order = {}
  for i, s in ipairs(list) do order[i] = i end
  table.sort(order, function(a, b)
    local ta, tb = ids[list[a].image], ids[list[b].image]
    if ta ~= tb then return ta < tb end
    return a < b
  end)
  local grouped = {}
  for i, at in ipairs(order) do grouped[i] = list[at] end
  return grouped
end

local function recordedFrame(path, onCanvas, grouped)
  local file = assert(io.open(path, "r"))
  local textures, ids, layers = {}, {}, {}
  for line in file:lines() do
    local w = words(line)
    if w[1] == "texture" then
      local width, height = tonumber(w[3]), tonumber(w[4])
      local data = love.image.newImageData(width, height)
      data:mapPixel(function() return 0.8, 0.8, 0.8, 1 end)
      textures[w[2]] = love.graphics.newImage(data)
      ids[textures[w[2]]] = tonumber(w[2])
    elseif w[1] == "layer" then
      layers[#layers + 1] = {lit = w[2] == "1", a = {}, l = {}, e = {}, wide = {}, localLights = {}}
    elseif w[1] == "a" or w[1] == "l" or w[1] == "e" then
      local image = textures[w[2]]
      local n = {}
      for i = 3, #w do n[#n + 1] = tonumber(w[i]) end
      local list = layers[#layers][w[1]]
      list[#list + 1] = {image = image, x = n[1], y = n[2], r = n[3], sx = n[4], sy = n[5],
        quad = love.graphics.newQuad(n[6], n[7], n[8], n[9], image:getWidth(), image:getHeight()),
        colour = {n[10], n[11], n[12], n[13]}}
    elseif w[1] == "p" then
      local n = {}
      for i = 2, #w do n[#n + 1] = tonumber(w[i]) end
      local light = {position = {n[1], n[2], n[3], 0}, colour = {n[4], n[5], n[6], n[7]},
        attenuation = {n[8], n[9], n[10], 0}, box = {n[11], n[12], n[13], n[14]}}
      local layer = layers[#layers]
      if n[11] < 0 and n[13] < 0 then
        layer.wide[#layer.wide + 1] = light
      else
        layer.localLights[#layer.localLights + 1] = light
      end
    end
  end
  file:close()
  if grouped then
    for _, layer in ipairs(layers) do
      for _, kind in ipairs({"a", "l", "e"}) do layer[kind] = groupByTexture(layer[kind], ids) end
    end
  end

  local picture = onCanvas and love.graphics.newCanvas(1920, 1080) or nil
  local lightCanvas = love.graphics.newCanvas(1920, 1080)
  local layerCanvas = love.graphics.newCanvas(1920, 1080)
  local lightShader = love.graphics.newShader(lightShaderCode)

  local function drawList(list)
    for i = 1, #list do
      local s = list[i]
      love.graphics.setColor(s.colour)
      love.graphics.draw(s.image, s.quad, s.x, s.y, s.r, s.sx, s.sy)
    end
  end
  local function sendLights(lights)
    local attenuation, colour, position = {}, {}, {}
    for i, light in ipairs(lights) do
      attenuation[i], colour[i], position[i] = light.attenuation, light.colour, light.position
    end
    lightShader:send("Attenuation", unpack(attenuation))
    lightShader:send("LightColor", unpack(colour))
    lightShader:send("LightPosition", unpack(position))
    lightShader:send("LightCount", #lights)
  end

  return function()
    love.graphics.setCanvas(picture)
    love.graphics.clear(0, 0, 0, 1)
    for _, layer in ipairs(layers) do
      if #layer.a > 0 or #layer.e > 0 then
        if layer.lit then
          love.graphics.setCanvas(lightCanvas)
          love.graphics.clear(0, 0, 0, 0)
          love.graphics.setBlendMode("add", "premultiplied")
          drawList(layer.l)
          love.graphics.setColor(1, 1, 1, 1)
          love.graphics.setShader(lightShader)
          if #layer.wide > 0 then
            sendLights(layer.wide)
            love.graphics.rectangle("fill", 0, 0, 1920, 1080)
          end
          for _, light in ipairs(layer.localLights) do
            sendLights({light})
            local b = light.box
            love.graphics.setScissor(b[1], b[2], b[3] - b[1], b[4] - b[2])
            love.graphics.rectangle("fill", 0, 0, 1920, 1080)
          end
          love.graphics.setScissor()
          love.graphics.setShader()

          love.graphics.setCanvas(layerCanvas)
          love.graphics.clear(0, 0, 0, 0)
          love.graphics.setBlendMode("alpha", "premultiplied")
          drawList(layer.a)
          love.graphics.setColor(1, 1, 1, 1)
          love.graphics.setBlendMode("multiply", "premultiplied")
          love.graphics.draw(lightCanvas)
          love.graphics.setBlendMode("alpha", "alphamultiply")
          drawList(layer.e)

          love.graphics.setCanvas(picture)
          love.graphics.setColor(1, 1, 1, 1)
          love.graphics.setBlendMode("alpha", "premultiplied")
          love.graphics.draw(layerCanvas)
        else
          love.graphics.setBlendMode("alpha", "premultiplied")
          drawList(layer.a)
        end
      end
    end
    love.graphics.setColor(1, 1, 1, 1)
    if picture then
      love.graphics.setCanvas()
      love.graphics.setBlendMode("replace", "premultiplied")
      love.graphics.draw(picture)
    end
    love.graphics.setBlendMode("alpha", "alphamultiply")
  end
end

function love.load(args)
  if args[1] == "sprites" then
    mode, count, sleeps = "sprites", tonumber(args[2]) or count, false
    draw = groupedSprites()
  elseif args[1] == "frame" then
    mode, sleeps = "frame", false
    draw = recordedFrame(args[2], args[3] ~= "window", args[4] == "grouped")
  else
    count = tonumber(args[1]) or count
    draw = legacySprites()
  end
end

function love.draw() draw() end

function love.update()
  frame = frame + 1
  if frame == warmup then
    started = love.timer.getTime()
  elseif frame == warmup + frames then
    local ms = (love.timer.getTime() - started) * 1000 / frames
    io.write(string.format("love_ms_per_frame %.3f\n", ms))
    io.flush()
    love.event.quit()
  end
end

-- love.run as LÖVE has it, with its sleep of a millisecond a frame kept only
-- for the first peer's figure.
function love.run()
  if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
  if love.timer then love.timer.step() end
  return function()
    love.event.pump()
    for name, a in love.event.poll() do
      if name == "quit" then return a or 0 end
    end
    love.update(love.timer.step())
    if love.graphics.isActive() then
      love.graphics.origin()
      love.graphics.clear(love.graphics.getBackgroundColor())
      love.draw()
      love.graphics.present()
    end
    if sleeps then love.timer.sleep(0.001) end
  end
end
