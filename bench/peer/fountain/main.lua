-- The sample fountain's rules on the peer's particle system: N live particles
-- (N/2 born a second, two seconds each), gravity, a three-colour fade, sizes.
-- love . N FRAMES: 160 warm-up updates of 16 ms, then FRAMES timed ones.
-- love . N FRAMES frame: the same inside the peer's frame, as a game runs it:
-- the update (timed: main-thread CPU), then the system drawn and the frame
-- presented, the rest of a 60 Hz tick slept; 30 such frames before the timed ones.
local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec *t);
]]
local now = ffi.new("bench_timespec")
local function threadCpu()
  ffi.C.clock_gettime(3, now) -- CLOCK_THREAD_CPUTIME_ID
  return tonumber(now.tv_sec) + tonumber(now.tv_nsec) * 1e-9
end

local frameLoop

local function inFrames(ps, n, frames)
  local spent, timed = 0, 0
  local tick, next = 1 / 60, love.timer.getTime()
  frameLoop = function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    local t0 = threadCpu()
    ps:update(0.016)
    local t1 = threadCpu()
    if timed >= 30 then spent = spent + (t1 - t0) end
    timed = timed + 1
    love.graphics.clear(0.1, 0.12, 0.18, 1)
    love.graphics.draw(ps)
    love.graphics.present()
    if timed == 30 + frames then
      print(string.format("peer n=%d live=%d in-frame update CPU %.3f ms/frame", n, ps:getCount(),
                          spent * 1000 / frames))
      return 0
    end
    next = next + tick
    local wait = next - love.timer.getTime()
    if wait > 0 then love.timer.sleep(wait) else next = love.timer.getTime() end
  end
end

function love.run()
  love.load(love.arg.parseGameArguments(arg), arg)
  return frameLoop or function() return 0 end
end

function love.load(args)
  local n = tonumber(args[1]) or 10000
  local frames = tonumber(args[2]) or 300
  local image = love.graphics.newCanvas(4, 4)
  local ps = love.graphics.newParticleSystem(image, n)
  ps:setParticleLifetime(2, 2)
  ps:setEmissionRate(n / 2)
  ps:setPosition(512, 700)
  ps:setEmissionArea("uniform", 10, 0)
  ps:setDirection(-math.pi / 2)
  ps:setSpread(0.6)
  ps:setSpeed(460, 680)
  ps:setLinearAcceleration(0, 520, 0, 520)
  ps:setColors(1, 0.85, 0.35, 1, 1, 0.35, 0.1, 0.9, 0.5, 0.05, 0.02, 0)
  ps:setSizes(0.7, 1.5)
  ps:setSizeVariation(1)
  ps:start()
  for _ = 1, 160 do ps:update(0.016) end
  if args[3] == "frame" then
    inFrames(ps, n, frames)
    return
  end
  local t0 = os.clock()
  for _ = 1, frames do ps:update(0.016) end
  local t1 = os.clock()
  if frames > 0 then
    print(string.format("peer n=%d live=%d update CPU %.3f ms/frame", n, ps:getCount(), (t1 - t0) * 1000 / frames))
  end
  love.event.quit()
end
