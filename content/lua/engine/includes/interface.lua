-- The engine calls into the scripts only through the functions defined here
-- and in the files they load. Everything stays callable even when a script
-- file is missing, so the engine's calls never find a hole.

filesystem = filesystem or {}

-- The engine's own reports go through its log as "Lua error" lines, escaped
-- as every line of the log is (an error text or a file name may hold any
-- byte); kept here, so a script that replaces engine.LogError changes none.
-- The engine publishes it before this file runs; there is no other way out.
-- A script's own print writes to standard output as Lua's print does.
local report = engine.LogError

-- What a report is counted by, as engine.LogError's second argument: the
-- place it comes from, so one failing place is written a few times and then
-- counted, whatever its messages say, and another place's error is still
-- written at once. An error's place is the position Lua put in front of its
-- text: the error itself is passed, and the engine reads the position from
-- it. An error with none (raised with level 0, or no text) is known by what
-- failed: `fallback`.
local function placeOf(err, fallback)
  if type(err) == "string" and (err:find("^[^:\n]+:%d+:") or err:find('^%[string ".-"%]:%d+:')) then
    return err
  end
  return fallback
end

-- The position of the script that called the function calling this.
local function callerPlace()
  local info = debug and debug.getinfo and debug.getinfo(3, "Sl")
  if info and info.currentline and info.currentline > 0 then
    return info.short_src .. ":" .. info.currentline
  end
  return nil
end

-- Vectors: the engine builds every Vec2 and Vec3 it hands over through the
-- constructors _R.__Vector2_MT.new and _R.__Vector3_MT.new, and reads any
-- table with the fields x, y (and z) back.
_R = _R or {}

local function vectorType(fields)
  local mt = {}
  mt.__index = mt
  function mt.new(...)
    local values = { ... }
    local v = {}
    for i, f in ipairs(fields) do
      v[f] = tonumber(values[i]) or 0
    end
    return setmetatable(v, mt)
  end
  local function combine(a, b, op)
    local v = {}
    for _, f in ipairs(fields) do
      local x = type(a) == "table" and a[f] or a
      local y = type(b) == "table" and b[f] or b
      v[f] = op(x, y)
    end
    return setmetatable(v, mt)
  end
  mt.__add = function(a, b) return combine(a, b, function(x, y) return x + y end) end
  mt.__sub = function(a, b) return combine(a, b, function(x, y) return x - y end) end
  mt.__mul = function(a, b) return combine(a, b, function(x, y) return x * y end) end
  mt.__div = function(a, b) return combine(a, b, function(x, y) return x / y end) end
  mt.__unm = function(a) return combine(a, -1, function(x, y) return x * y end) end
  mt.__eq = function(a, b)
    for _, f in ipairs(fields) do
      if a[f] ~= b[f] then return false end
    end
    return true
  end
  mt.__tostring = function(a)
    local parts = {}
    for _, f in ipairs(fields) do parts[#parts + 1] = string.format("%g", a[f]) end
    return "(" .. table.concat(parts, ", ") .. ")"
  end
  function mt:Length()
    local sum = 0
    for _, f in ipairs(fields) do sum = sum + self[f] * self[f] end
    return math.sqrt(sum)
  end
  return mt
end

_R.__Vector2_MT = _R.__Vector2_MT or vectorType({ "x", "y" })
_R.__Vector3_MT = _R.__Vector3_MT or vectorType({ "x", "y", "z" })
Vector2 = _R.__Vector2_MT.new
Vector3 = _R.__Vector3_MT.new

-- Loads every .lua file below path, directories and files sorted by name so
-- the order is the same on every run. The engine's own include folder is
-- skipped: this file was already run by the engine.
function filesystem.LoadLuaFiles(path)
  if type(lfs) ~= "table" then
    report("filesystem.LoadLuaFiles: lfs is not available")
    return
  end
  local function walk(dir)
    local names = {}
    local ok, iter, state = pcall(lfs.dir, dir)
    if not ok then
      report("filesystem.LoadLuaFiles: cannot read " .. tostring(dir), "filesystem.LoadLuaFiles " .. tostring(dir))
      return
    end
    for name in iter, state do
      if name ~= "." and name ~= ".." then
        names[#names + 1] = name
      end
    end
    table.sort(names)
    local folders = {}
    for _, name in ipairs(names) do
      local full = dir .. name
      local mode = lfs.attributes(full, "mode")
      if mode == "directory" then
        if name ~= "includes" then
          folders[#folders + 1] = full .. "/"
        end
      elseif mode == "file" and name:sub(-4) == ".lua" then
        -- No script comes near this size; one that does is not read at all.
        local size = lfs.attributes(full, "size") or 0
        local chunk, err
        if size > 16 * 1024 * 1024 then
          err = "it holds " .. size .. " bytes, more than a script may hold; it is skipped"
        else
          chunk, err = loadfile(full)
        end
        if chunk then
          local ran, runErr = pcall(chunk)
          if not ran then
            report("Error running " .. full .. ": " .. tostring(runErr), placeOf(runErr, full))
          end
        else
          report("Error loading " .. full .. ": " .. tostring(err), placeOf(err, full))
        end
      end
    end
    for _, folder in ipairs(folders) do
      walk(folder)
    end
  end
  walk(path)
end

-- Named hooks of the scripts: hook.Add(event, id, fn), hook.Remove(event, id),
-- hook.Call(event, ...). Handlers run in the order of their ids; a failing
-- handler is reported and the others still run.
hook = hook or {}
hook.handlers = hook.handlers or {}

function hook.Add(event, id, fn)
  if type(event) ~= "string" or id == nil or type(fn) ~= "function" then
    report("hook.Add: needs an event name, an id and a function", callerPlace())
    return
  end
  hook.handlers[event] = hook.handlers[event] or {}
  hook.handlers[event][id] = fn
end

function hook.Remove(event, id)
  if hook.handlers[event] then
    hook.handlers[event][id] = nil
  end
end

function hook.Call(event, ...)
  local list = hook.handlers[event]
  if not list then
    return
  end
  local ids = {}
  for id in pairs(list) do
    ids[#ids + 1] = id
  end
  table.sort(ids, function(a, b) return tostring(a) < tostring(b) end)
  for _, id in ipairs(ids) do
    local fn = list[id]
    if fn then
      local ok, err = pcall(fn, ...)
      if not ok then
        local place = placeOf(err) or ("hook " .. tostring(event) .. " (" .. tostring(id) .. ")")
        report("hook " .. tostring(event) .. " (" .. tostring(id) .. "): " .. tostring(err), place)
      end
    end
  end
end

-- The spaces the engine has told the scripts about, by name.
gamespace = gamespace or {}
gamespace.spaces = gamespace.spaces or {}
gamespace.paused = gamespace.paused or {}

-- A space the engine only renames is removed under its old name and added
-- under the new one with its pause as a third argument, so a paused space
-- stays paused to gamespace.Running (already in the "GameSpaceAdded" hook);
-- a new space comes without it and keeps what PauseGameSpace sets later.
function gamespace.AddGameSpace(name, space, paused)
  gamespace.spaces[name] = space
  if paused ~= nil then
    gamespace.paused[name] = paused and true or false
  end
  hook.Call("GameSpaceAdded", name, space)
end

function gamespace.RemoveGameSpace(name)
  hook.Call("GameSpaceRemoved", name)
  gamespace.spaces[name] = nil
  gamespace.paused[name] = nil
  if components and components.RemoveSpace then
    components.RemoveSpace(name)
  end
end

-- A space the engine only renames is heard removed under its old name and
-- added under the new one, as before; its script components go with it (each
-- instance's `space` names the space it sits in), so they still save their
-- data, hear their removal and find their space by name.
function gamespace.RenameGameSpace(old, new, space, paused)
  local live = components and components.live and components.live[old]
  if live then
    components.live[old] = nil
  end
  gamespace.RemoveGameSpace(old)
  if live then
    for _, byOwner in pairs(live) do
      for _, instance in pairs(byOwner) do
        if type(instance) == "table" then
          instance.space = new
        end
      end
    end
    components.live[new] = live
  end
  gamespace.AddGameSpace(new, space, paused)
end

-- The object's script components hear of their removal one by one right
-- after this, through RemoveComponentFromGameObject.
function gamespace.RemoveGameObject(name, object)
  hook.Call("GameObjectRemoved", name, object)
end

function gamespace.PauseGameSpace(name, paused)
  gamespace.paused[name] = paused and true or false
  hook.Call("GameSpacePaused", name, paused)
end

-- Whether the named space runs: it is open and not paused. Script hooks are
-- called every frame, paused spaces or not, while compiled components hear
-- "LogicUpdate" only from running spaces. The editor pauses every space it
-- opens, so a script that answers the players' keys and pads, changes the
-- level or starts the game's sounds asks this first, and stands still while
-- a level is being edited as the compiled components do; in play-in-editor
-- and in the game its spaces run and it acts.
function gamespace.Running(name)
  return name ~= nil and gamespace.spaces[name] ~= nil and not gamespace.paused[name]
end

gui = gui or {}
function gui.Update() hook.Call("GuiUpdate") end
function gui.Draw() hook.Call("GuiDraw") end

uimenu = uimenu or {}
function uimenu.Update() hook.Call("MenuUpdate") end

function WindowResize(width, height)
  hook.Call("WindowResize", width, height)
end

-- Script components: components.Register(name, prototype) makes a type that
-- LuaComponents can name. Instances are kept per space, object and component
-- handle; the prototype may define Attach, Serialize (returns text),
-- Deserialize (text) and Remove.
-- Each instance's hookId ("MatchHud#3") is its own for the whole run, for
-- the hooks it adds: a component handle is only unique within its space and
-- a space's name changes with a rename, so an id built from them is taken
-- over by a space opened later under the old name.
components = components or {}
components.types = components.types or {}
components.live = components.live or {}
components.attached = components.attached or 0

function components.Register(name, prototype)
  components.types[name] = prototype
end

function components.Get(space, owner, self)
  local bySpace = components.live[space]
  local byOwner = bySpace and bySpace[owner]
  return byOwner and byOwner[self]
end

function components.RemoveObject(space, owner)
  local bySpace = components.live[space]
  if bySpace then
    bySpace[owner] = nil
  end
end

function components.RemoveSpace(space)
  components.live[space] = nil
end

function AttachComponentToObject(space, owner, self, name)
  local prototype = components.types[name]
  if not prototype then
    report("AttachComponentToObject: no script component named " .. tostring(name),
           "AttachComponentToObject " .. tostring(name))
    return
  end
  components.attached = components.attached + 1
  local instance = setmetatable({ space = space, owner = owner, self = self, name = name,
    hookId = tostring(name) .. "#" .. components.attached }, { __index = prototype })
  components.live[space] = components.live[space] or {}
  components.live[space][owner] = components.live[space][owner] or {}
  components.live[space][owner][self] = instance
  if instance.Attach then
    instance:Attach()
  end
end

function DeserializeComponent(space, owner, self, text)
  local instance = components.Get(space, owner, self)
  if instance and instance.Deserialize then
    instance:Deserialize(text)
  end
end

function SerializeComponent(space, owner, self, component)
  local instance = components.Get(space, owner, self)
  if instance and instance.Serialize and component and component.SendLoadCommand then
    component:SendLoadCommand(tostring(instance:Serialize() or ""))
  end
end

function RemoveComponentFromGameObject(space, owner, self)
  local instance = components.Get(space, owner, self)
  if not instance then
    return
  end
  if instance.Remove then
    instance:Remove()
  end
  components.live[space][owner][self] = nil
end

function SetupCMetatables() end
-- The editor's object bar offers the script components the loaded scripts
-- registered, by name in sorted order.
function components.SendList()
  local names = {}
  for name in pairs(type(components.types) == "table" and components.types or {}) do
    if type(name) == "string" then
      names[#names + 1] = name
    end
  end
  table.sort(names)
  if type(engine) == "table" and type(engine.SendComponentList) == "function" then
    engine.SendComponentList(#names, names)
  end
end

-- A failing list is reported and never keeps the scripts from hearing that
-- loading is done.
function LuaLoaded()
  local ok, err = pcall(components.SendList)
  if not ok then
    report("components.SendList: " .. tostring(err), placeOf(err, "components.SendList"))
  end
  hook.Call("LuaLoaded")
end
function PostInit() hook.Call("PostInit") end
