-- The title screen's peer: a 1920x1080 window without vsync.
function love.conf(t)
  t.window.width = 1920
  t.window.height = 1080
  t.window.vsync = 0
  t.window.title = "title peer"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
