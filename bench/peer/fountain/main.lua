-- The sample fountain's rules on the peer's particle system: N live particles
-- (N/2 born a second, two seconds each), gravity, a three-colour fade, sizes.
-- love . N FRAMES: 160 warm-up updates of 16 ms, then FRAMES timed ones.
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
  local t0 = os.clock()
  for _ = 1, frames do ps:update(0.016) end
  local t1 = os.clock()
  if frames > 0 then
    print(string.format("peer n=%d live=%d update CPU %.3f ms/frame", n, ps:getCount(), (t1 - t0) * 1000 / frames))
  end
  love.event.quit()
end
