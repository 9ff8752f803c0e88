-- The peers of our benchmarks, drawn by LÖVE in a 1920x1080 window. After
-- warming up each prints "love_ms_per_frame <milliseconds>" (the mean of whole
-- frames, present included), then "love_frames", "love_drawn_pixels" and
-- "love_cleared_pixels": the fill of that many frames (a scene's one steady
-- frame, a frame file's frames of one pass), summed from the area of every
-- draw (sprite quads cut to the scissor and the window) and every clear,
-- love.run's clear of the window included, and quits. A frame file's run first
-- prints "love_replayed INDEX DRAWN CLEARED" for each frame of its first
-- timed pass, in the order drawn: the frame it drew (from 0, in the file's
-- order) and the fill of the commands it ran for it. Images are made in
-- memory, so the peer reads no files of ours but the frames handed to it.
--
--   love bench/love sprites N   N sprites of 4 textures on 3 layers as a LÖVE
--                               user draws them: one list per layer and
--                               texture, unlit
--   love bench/love frame FILE [grouped]
--                               frames planned from our renderer's passes
--                               (bench/FramePeer.h) drawn onto the window:
--                               their clears, sprite draws, lights, multiplies
--                               and composites, each cut to the rectangles
--                               the plan gives; "grouped" draws each list
--                               texture by texture instead of in recorded order
--   love bench/love blocks [sprites N]
--                               either scene served in blocks of frames
--                               asked for on standard input (see "Served" below)
local frames, warmup = 60, 10
local frame, started = 0, 0
local framesCounted = 1
local count = 1000
local draw
local drawnPixels, clearedPixels = 0, 1920 * 1080
local reportReplayed = nil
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

-- The area of a sprite quad (top-left corner at x, y, turned by r, scaled,
-- the quad's own corner offset by ox, oy) cut to a rectangle {l, t, r, b}
-- and to the window, in pixels.
local function clipPolygon(points, keep)
  local out = {}
  local n = #points
  for i = 1, n do
    local a, b = points[i], points[i % n + 1]
    local ka, kb = keep(a), keep(b)
    if ka >= 0 then out[#out + 1] = a end
    if (ka >= 0) ~= (kb >= 0) then
      local t = ka / (ka - kb)
      out[#out + 1] = {a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t}
    end
  end
  return out
end

local function quadArea(x, y, r, sx, sy, ox, oy, w, h, rect)
  local c, s = math.cos(r), math.sin(r)
  local points = {}
  for i, corner in ipairs({{0, 0}, {w, 0}, {w, h}, {0, h}}) do
    local px, py = (corner[1] + ox) * sx, (corner[2] + oy) * sy
    points[i] = {x + px * c - py * s, y + px * s + py * c}
  end
  local l, t, rr, b = 0, 0, 1920, 1080
  if rect then
    l, t, rr, b = math.max(l, rect[1]), math.max(t, rect[2]), math.min(rr, rect[3]), math.min(b, rect[4])
  end
  if rr <= l or b <= t then return 0 end
  points = clipPolygon(points, function(p) return p[1] - l end)
  points = clipPolygon(points, function(p) return rr - p[1] end)
  points = clipPolygon(points, function(p) return p[2] - t end)
  points = clipPolygon(points, function(p) return b - p[2] end)
  local area = 0
  for i = 1, #points do
    local a, q = points[i], points[i % #points + 1]
    area = area + a[1] * q[2] - q[1] * a[2]
  end
  return math.abs(area) * 0.5
end

local function rectArea(rect)
  local w = math.min(rect[3], 1920) - math.max(rect[1], 0)
  local h = math.min(rect[4], 1080) - math.max(rect[2], 0)
  return (w > 0 and h > 0) and w * h or 0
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
    drawnPixels = drawnPixels + quadArea(s.x, s.y, s.r, s.s, s.s, -16, -16, 32, 32, nil)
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

local function numbers(w, from)
  local n = {}
  for i = from, #w do n[#n + 1] = tonumber(w[i]) end
  return n
end

-- Rectangles "COUNT l t r b ..." from word `at` on; none: the whole target.
local function rectsFrom(w, at)
  local rects, n = {}, tonumber(w[at])
  for i = 0, n - 1 do
    local k = at + 1 + 4 * i
    rects[#rects + 1] = {tonumber(w[k]), tonumber(w[k + 1]), tonumber(w[k + 2]), tonumber(w[k + 3])}
  end
  if #rects == 0 then rects[1] = {0, 0, 1920, 1080} end
  return rects
end

local function setScissor(rect)
  local l, t = math.max(rect[1], 0), math.max(rect[2], 0)
  local r, b = math.min(rect[3], 1920), math.min(rect[4], 1080)
  love.graphics.setScissor(l, t, math.max(r - l, 0), math.max(b - t, 0))
end

local litSpriteCode = [[
uniform Image Light;
vec4 effect(vec4 colour, Image texture, vec2 texcoord, vec2 pixel)
{
  vec4 c = Texel(texture, texcoord) * colour;
  return vec4(c.rgb * Texel(Light, pixel / vec2(1920.0, 1080.0)).rgb, 1.0);
}
]]

local litCompositeCode = [[
uniform Image Light;
vec4 effect(vec4 colour, Image texture, vec2 texcoord, vec2 pixel)
{
  return Texel(texture, texcoord) * vec4(Texel(Light, texcoord).rgb, 1.0);
}
]]

-- The frame file (bench/FramePeer.h): "frame warmup" and the frame the peer
-- warms up on, then "frame" and each frame timed, in order (a file without
-- "frame" lines is one frame, timed and warmed up on). A frame is "texture ID
-- W H" lines (a texture named once serves every later frame) and commands in
-- order, each with its rectangles (none: the whole target):
--   clear picture|light|layer RECTS
--   draw TARGET write|alpha|add|emissive|lit N RECTS, then N sprite lines
--     "s TEXTURE x y r sx sy qx qy qw qh r g b a"
--   lights N RECTS, then N lines "p x y z r g b intensity constant linear
--     quadratic left top right bottom" (a box of -1s: it reaches everywhere)
--   multiply picture|layer RECTS     the light over the target
--   compose none|white|lit RECTS     the layer over the picture, times the light
--   light HELD ... endlight          a light's commands; held, ours kept
--                                     the light an earlier frame drew, and
--                                     the peer draws them only in its first
--                                     frame
-- A player of frame files: the textures and quads every file it reads
-- shares (a texture named once serves every later file), the canvases and
-- shaders, and whether it has drawn a frame yet (a held light's commands are
-- run in its first frame only).
local function framePlayer()
  local textures, ids, quads = {}, {}, {}
  local player = {}

  local function groupByTexture(list)
    local order = {}
    for i in ipairs(list) do order[i] = i end
    table.sort(order, function(a, b)
      local ta, tb = ids[list[a].image], ids[list[b].image]
      if ta ~= tb then return ta < tb end
      return a < b
    end)
    local sorted = {}
    for i, at in ipairs(order) do sorted[i] = list[at] end
    return sorted
  end

  -- A file's warm-up frame (nil when it has none) and its timed frames, each
  -- with its index in the file; grouped, each draw's sprites texture by
  -- texture.
  function player.read(path, grouped)
    local file = assert(io.open(path, "r"))
    local warmFrame, timed = nil, {}
    local commands = nil
    local holding, pending, pendingLights = false, nil, nil
    local function startFrame(warm)
      commands = {}
      if warm then warmFrame = commands else timed[#timed + 1] = commands; commands.index = #timed - 1 end
      holding, pending, pendingLights = false, nil, nil
    end
    for line in file:lines() do
      local w = words(line)
      if w[1] == "frame" then
        startFrame(w[2] == "warmup")
      elseif w[1] == "texture" then
        local width, height = tonumber(w[3]), tonumber(w[4])
        local data = love.image.newImageData(width, height)
        data:mapPixel(function() return 0.8, 0.8, 0.8, 1 end)
        textures[w[2]] = love.graphics.newImage(data)
        ids[textures[w[2]]] = tonumber(w[2])
      elseif w[1] == "light" then
        holding = w[2] == "1"
      elseif w[1] == "endlight" then
        holding = false
      elseif w[1] == "s" and pending then
        local image = textures[w[2]]
        local n = numbers(w, 3)
        -- One quad for each texture region the frames use.
        local key = w[2] .. " " .. w[8] .. " " .. w[9] .. " " .. w[10] .. " " .. w[11]
        local quad = quads[key]
        if not quad then
          quad = love.graphics.newQuad(n[6], n[7], n[8], n[9], image:getWidth(), image:getHeight())
          quads[key] = quad
        end
        local list = pending.sprites
        list[#list + 1] = {image = image, x = n[1], y = n[2], r = n[3], sx = n[4], sy = n[5],
          quad = quad, w = n[8], h = n[9], colour = {n[10], n[11], n[12], n[13]}}
      elseif w[1] == "p" and pendingLights then
        local n = numbers(w, 2)
        local light = {position = {n[1], n[2], n[3], 0}, colour = {n[4], n[5], n[6], n[7]},
          attenuation = {n[8], n[9], n[10], 0}, box = {n[11], n[12], n[13], n[14]}}
        if n[11] < 0 and n[13] < 0 then
          pendingLights.wide[#pendingLights.wide + 1] = light
        else
          pendingLights.localLights[#pendingLights.localLights + 1] = light
        end
      elseif w[1] then
        if not commands then startFrame(false) end
        local command = {name = w[1], held = holding}
        if w[1] == "clear" or w[1] == "multiply" or w[1] == "compose" then
          command.target, command.rects = w[2], rectsFrom(w, 3)
        elseif w[1] == "draw" then
          command.target, command.blend, command.rects = w[2], w[3], rectsFrom(w, 5)
          command.cut = tonumber(w[5]) > 0
          command.sprites = {}
          pending = command
        elseif w[1] == "lights" then
          command.rects, command.wide, command.localLights = rectsFrom(w, 3), {}, {}
          pendingLights = command
        end
        commands[#commands + 1] = command
      end
    end
    file:close()
    if grouped then
      for _, list in ipairs(timed) do
        for _, command in ipairs(list) do
          if command.sprites then command.sprites = groupByTexture(command.sprites) end
        end
      end
      if warmFrame then
        for _, command in ipairs(warmFrame) do
          if command.sprites then command.sprites = groupByTexture(command.sprites) end
        end
      end
    end
    return warmFrame, timed
  end

  -- The pixels a command drew and cleared.
  local function account(command)
    local area = 0
    if command.name == "clear" then
      for _, rect in ipairs(command.rects) do area = area + rectArea(rect) end
      return 0, area
    elseif command.name == "draw" then
      for _, s in ipairs(command.sprites) do
        for _, rect in ipairs(command.rects) do
          area = area + quadArea(s.x, s.y, s.r, s.sx, s.sy, 0, 0, s.w, s.h, rect)
        end
      end
    elseif command.name == "lights" then
      for _, rect in ipairs(command.rects) do
        area = area + rectArea(rect)
        for _, light in ipairs(command.localLights) do
          local b = light.box
          area = area + rectArea({math.max(b[1], rect[1]), math.max(b[2], rect[2]),
            math.min(b[3], rect[3]), math.min(b[4], rect[4])})
        end
      end
    else
      for _, rect in ipairs(command.rects) do area = area + rectArea(rect) end
    end
    return area, 0
  end

  -- The pixels the commands a frame ran drew and cleared, love.run's clear
  -- of the window included.
  function player.fill(ran)
    local drawn, cleared = 0, 1920 * 1080
    for _, command in ipairs(ran) do
      local d, c = account(command)
      drawn, cleared = drawn + d, cleared + c
    end
    return drawn, cleared
  end

  local canvases = {light = love.graphics.newCanvas(1920, 1080), layer = love.graphics.newCanvas(1920, 1080)}
  local lightShader = love.graphics.newShader(lightShaderCode)
  local litSprite = love.graphics.newShader(litSpriteCode)
  local litComposite = love.graphics.newShader(litCompositeCode)
  litSprite:send("Light", canvases.light)
  litComposite:send("Light", canvases.light)
  local blends = {write = {"replace", "premultiplied"}, alpha = {"alpha", "premultiplied"},
    add = {"add", "premultiplied"}, emissive = {"alpha", "alphamultiply"}, lit = {"replace", "premultiplied"}}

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
    if #lights > 0 then
      lightShader:send("Attenuation", unpack(attenuation))
      lightShader:send("LightColor", unpack(colour))
      lightShader:send("LightPosition", unpack(position))
    end
    lightShader:send("LightCount", #lights)
  end
  local function eachRect(rects, body)
    for _, rect in ipairs(rects) do
      setScissor(rect)
      body(rect)
    end
    love.graphics.setScissor()
  end

  local run = {}
  function run.clear(c)
    love.graphics.setCanvas(canvases[c.target])
    eachRect(c.rects, function() love.graphics.clear(0, 0, 0, c.target == "picture" and 1 or 0) end)
  end
  function run.draw(c)
    love.graphics.setCanvas(canvases[c.target])
    love.graphics.setBlendMode(blends[c.blend][1], blends[c.blend][2])
    if c.blend == "lit" then love.graphics.setShader(litSprite) end
    if c.cut then
      eachRect(c.rects, function() drawList(c.sprites) end)
    else
      drawList(c.sprites)
    end
    love.graphics.setShader()
  end
  function run.lights(c)
    love.graphics.setCanvas(canvases.light)
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setBlendMode("add", "premultiplied")
    love.graphics.setShader(lightShader)
    sendLights(c.wide)
    eachRect(c.rects, function() love.graphics.rectangle("fill", 0, 0, 1920, 1080) end)
    for _, light in ipairs(c.localLights) do
      sendLights({light})
      local b = light.box
      eachRect(c.rects, function(rect)
        setScissor({math.max(b[1], rect[1]), math.max(b[2], rect[2]), math.min(b[3], rect[3]), math.min(b[4], rect[4])})
        love.graphics.rectangle("fill", 0, 0, 1920, 1080)
      end)
    end
    love.graphics.setShader()
  end
  function run.multiply(c)
    love.graphics.setCanvas(canvases[c.target])
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setBlendMode("multiply", "premultiplied")
    eachRect(c.rects, function() love.graphics.draw(canvases.light) end)
  end
  function run.compose(c)
    love.graphics.setCanvas()
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setBlendMode("alpha", "premultiplied")
    if c.target == "lit" then love.graphics.setShader(litComposite) end
    eachRect(c.rects, function() love.graphics.draw(canvases.layer) end)
    love.graphics.setShader()
  end

  -- Draws a frame's commands; `ran`, when given, gets each command it ran.
  local first = true
  function player.draw(commands, ran)
    for _, command in ipairs(commands) do
      if first or not command.held then
        run[command.name](command)
        if ran then ran[#ran + 1] = command end
      end
    end
    first = false
    love.graphics.setCanvas()
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setBlendMode("alpha", "alphamultiply")
  end
  return player
end

-- The timed frames are drawn once each in turn, from the first again when
-- fewer than 60 (alike frames of a still scene) until at least 60 are timed;
-- their fill is that of the first pass, summed once the timing is over from
-- the commands each of its frames ran.
local function recordedFrame(path, grouped)
  local player = framePlayer()
  local warmFrame, timed = player.read(path, grouped)
  if #timed == 0 then timed[1] = {index = 0} end
  warmFrame = warmFrame or timed[1]
  frames = #timed * math.ceil(60 / #timed)

  -- The first timed pass as drawn: each frame's own index and the commands
  -- it ran, kept at the cost of a table entry a command; their areas are
  -- summed once the timing is over.
  local replayed = {}
  reportReplayed = function()
    drawnPixels, clearedPixels = 0, 0
    for _, ran in ipairs(replayed) do
      local drawn, cleared = player.fill(ran)
      io.write(string.format("love_replayed %d %.0f %.0f\n", ran.index, drawn, cleared))
      drawnPixels, clearedPixels = drawnPixels + drawn, clearedPixels + cleared
    end
    framesCounted = #replayed
  end

  return function()
    local commands = frame < warmup and warmFrame or timed[(frame - warmup) % #timed + 1]
    local ran = nil
    if frame >= warmup and frame < warmup + #timed then
      ran = {index = commands.index}
      replayed[#replayed + 1] = ran
    end
    player.draw(commands, ran)
  end
end

-- Served (`love bench/love blocks [sprites N]`): the peer draws the blocks of
-- frames a benchmark asks for, one line each on its standard input, and
-- waits for the next line in between, so that ours and the peer take turns
-- over the same frames while the machine is the same for both. It quits at
-- the end of its input.
--   load FILE [grouped]  a frame file: its textures (kept for every later
--                        file), its warm-up frame when it has one and its
--                        timed frames, which the next blocks draw in turn
--                        from the first; answers "love_loaded N", N timed
--   warm K               K frames untimed of the warm-up frame (the sprite
--                        scene); answers "love_warmed"
--   run K                K frames timed, the timed frames in turn (the
--                        sprite scene); answers a "love_replayed INDEX DRAWN
--                        CLEARED" line for each frame of a frame file, then
--                        "love_block MS_A_FRAME K DRAWN CLEARED", the fill of
--                        the K frames summed once their timing is over
local served = nil

local function servedScene(args)
  local scene = {warm = nil, timed = {}, at = 1}
  if args[2] == "sprites" then
    count = tonumber(args[3]) or count
    local drawSprites = groupedSprites()
    local perFrame = drawnPixels
    scene.drawWarm = drawSprites
    scene.drawTimed = function() drawSprites(); return nil end
    scene.fill = function() return perFrame, 1920 * 1080 end
    return scene
  end
  local player = framePlayer()
  function scene.load(path, grouped)
    local warmFrame, timed = player.read(path, grouped)
    scene.warm = warmFrame or scene.warm or timed[1]
    scene.timed, scene.at = timed, 1
    return #timed
  end
  scene.drawWarm = function() if scene.warm then player.draw(scene.warm, nil) end end
  scene.drawTimed = function()
    if #scene.timed == 0 then return nil end
    local commands = scene.timed[(scene.at - 1) % #scene.timed + 1]
    scene.at = scene.at + 1
    local ran = {index = commands.index}
    player.draw(commands, ran)
    return ran
  end
  scene.fill = player.fill
  return scene
end

-- At each update: the frame the job asked for is drawn; at its end, the
-- answer, then the next line read and its job started.
local function serve()
  local job = served.job
  if job then
    job.drawn = job.drawn + 1
    if job.drawn < job.frames then return end
    if job.timed then
      local ms = (love.timer.getTime() - job.started) * 1000 / job.frames
      local drawn, cleared = 0, 0
      for _, ran in ipairs(job.ran) do
        local d, c = served.scene.fill(ran)
        if ran.index then io.write(string.format("love_replayed %d %.0f %.0f\n", ran.index, d, c)) end
        drawn, cleared = drawn + d, cleared + c
      end
      io.write(string.format("love_block %.3f %d %.0f %.0f\n", ms, job.frames, drawn, cleared))
    else
      io.write("love_warmed\n")
    end
    io.flush()
    served.job = nil
  end
  while not served.job do
    local line = io.read("l")
    if not line then served.over = true; return end
    local w = words(line)
    if w[1] == "load" and served.scene.load then
      io.write(string.format("love_loaded %d\n", served.scene.load(w[2], w[3] == "grouped")))
      io.flush()
    elseif (w[1] == "warm" or w[1] == "run") and (tonumber(w[2]) or 0) > 0 then
      served.job = {frames = tonumber(w[2]), drawn = 0, timed = w[1] == "run", ran = {}}
    else
      io.write("love_unknown " .. line .. "\n")
      io.flush()
    end
  end
  if served.job.timed then
    -- What reading the line made is not the frames' garbage.
    collectgarbage()
    served.job.started = love.timer.getTime()
  end
end

local function serveDraw()
  local job = served.job
  if not job then return end
  if job.timed then
    job.ran[#job.ran + 1] = served.scene.drawTimed() or {}
  else
    served.scene.drawWarm()
  end
end

function love.load(args)
  if args[1] == "blocks" then
    served = {scene = servedScene(args)}
    draw = serveDraw
  elseif args[1] == "frame" then
    draw = recordedFrame(args[2], args[3] == "grouped")
  else
    count = tonumber(args[2]) or count
    draw = groupedSprites()
  end
end

function love.draw() draw() end

function love.update()
  if served then return serve() end
  frame = frame + 1
  if frame == warmup then
    started = love.timer.getTime()
  elseif frame == warmup + frames then
    local ms = (love.timer.getTime() - started) * 1000 / frames
    if reportReplayed then reportReplayed() end
    io.write(string.format("love_ms_per_frame %.3f\n", ms))
    io.write(string.format("love_frames %d\n", framesCounted))
    io.write(string.format("love_drawn_pixels %.0f\n", drawnPixels))
    io.write(string.format("love_cleared_pixels %.0f\n", clearedPixels))
    io.flush()
    love.event.quit()
  end
end

-- An error is written out and ends the peer, so that a benchmark reading
-- its answers sees it end instead of waiting on LÖVE's error screen.
function love.errorhandler(message)
  io.write("love_error " .. tostring(message):gsub("\n", " ") .. "\n")
  io.write(debug.traceback("", 2):gsub("\n", " ") .. "\n")
  io.flush()
  return nil
end

-- love.run as LÖVE has it, without its sleep of a millisecond a frame, which
-- our frames do not have either.
function love.run()
  if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
  if love.timer then love.timer.step() end
  return function()
    love.event.pump()
    for name, a in love.event.poll() do
      if name == "quit" then return a or 0 end
    end
    love.update(love.timer.step())
    if served and served.over then return 0 end
    if love.graphics.isActive() then
      love.graphics.origin()
      love.graphics.clear(love.graphics.getBackgroundColor())
      love.draw()
      love.graphics.present()
    end
  end
end
