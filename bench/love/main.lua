-- N sprites of 4 textures on 3 layers, drawn every frame; after warming up,
-- prints "love_ms_per_frame <N> <milliseconds>" and quits. The images are
-- made in memory so the peer reads no files of ours.
local count, frames, warmup = 1000, 60, 10
local sprites, images = {}, {}
local frame, started = 0, 0

function love.load(args)
  count = tonumber(args[1]) or count
  local colours = {{1, 0.2, 0.2}, {0.2, 0.4, 1}, {0.2, 1, 0.3}, {1, 1, 1}}
  for i = 1, 4 do
    local data = love.image.newImageData(32, 32)
    local c = colours[i]
    data:mapPixel(function() return c[1], c[2], c[3], 1 end)
    images[i] = love.graphics.newImage(data)
  end
  local seed = 12345
  local function nextValue()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return (seed - seed % 256) / 256 / 16777216
  end
  for i = 0, count - 1 do
    sprites[#sprites + 1] = {layer = i % 3, image = images[math.floor(i / 3) % 4 + 1],
      x = nextValue() * 1920, y = nextValue() * 1080, r = nextValue() * 6.28, s = 0.5 + nextValue()}
  end
end

function love.draw()
  for layer = 0, 2 do
    for i = 1, #sprites do
      local s = sprites[i]
      if s.layer == layer then
        love.graphics.draw(s.image, s.x, s.y, s.r, s.s, s.s, 16, 16)
      end
    end
  end
end

function love.update()
  frame = frame + 1
  if frame == warmup then
    started = love.timer.getTime()
  elseif frame == warmup + frames then
    local ms = (love.timer.getTime() - started) * 1000 / frames
    io.write(string.format("love_ms_per_frame %d %.3f\n", count, ms))
    io.flush()
    love.event.quit()
  end
end
