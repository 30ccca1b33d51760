-- The particle description language. Runs once in every new particle state,
-- after the system's own functions are bound. A description builds
-- expressions from particle members, numbers and particle functions, and
-- hands each statement to the system, which compiles it into instructions.

kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMultiplicative = 4
kBlendMode = "blendmode"

ValueMT = {}

function CreateValue(name, args)
  local value = { cmd = name, params = args }
  setmetatable(value, ValueMT)
  return value
end

function Value(x)
  return setmetatable({ x }, ValueMT)
end

function Vec2(x, y)
  return setmetatable({ x, y }, ValueMT)
end

function Vec3(x, y, z)
  return setmetatable({ x, y, z }, ValueMT)
end

function Color(r, g, b, a)
  return setmetatable({ r, g, b, a }, ValueMT)
end

-- Values and members share their arithmetic. Comparisons give booleans in
-- Lua, so statements compare with fLess and its kin.
for _, mt in ipairs({ ValueMT, ParticleMemberMT }) do
  mt.__lt = function(a, b) return CreateValue('lt', { a, b }) end
  mt.__le = function(a, b) return CreateValue('le', { a, b }) end
  mt.__add = function(a, b) return CreateValue('add', { a, b }) end
  mt.__sub = function(a, b) return CreateValue('sub', { a, b }) end
  mt.__div = function(a, b) return CreateValue('div', { a, b }) end
  mt.__mul = function(a, b) return CreateValue('mul', { a, b }) end
  -- Lua hands the operand of a unary minus over twice.
  mt.__unm = function(a) return CreateValue('unm', { a }) end
end

-- value[k]: component k, from 1.
ValueMT.__index = function(value, key)
  if type(key) == 'number' then
    return CreateValue('vindex', { value, key })
  end
  return ValueMT[key]
end

-- member[k]: float k of the record from the member's start, from 1.
ParticleMemberMT.__index = function(pm, key)
  if type(key) == 'number' then
    local base = GetParticleMemberParts(pm)
    return CreateValue('index', { base, key })
  end
  return ParticleMemberMT[key]
end

function ParticleMemberMT.Init(pm, value)
  local base, size = GetParticleMemberParts(pm)
  CompileParameters({ CreateValue('assign', { value, base, size }) })
  AccumulateInitStream()
end

function ParticleMemberMT.Anim(pm, value)
  local base, size = GetParticleMemberParts(pm)
  CompileParameters({ CreateValue('assign', { value, base, size }) })
  AccumulateAnimStream()
end

function fGreater(a, b)
  return fLess(b, a)
end

function fGreaterEqual(a, b)
  return fLessEqual(b, a)
end

function CompileParameters(t)
  local sizes = {}
  for i = 1, #t do
    sizes[i] = CompileParam(t[i])
  end
  return sizes
end

function Init(statement)
  CompileParameters({ statement })
  AccumulateInitStream()
end

function Anim(statement)
  CompileParameters({ statement })
  AccumulateAnimStream()
end

-- Descriptions that spawn define Create.
function Spawn(num)
  CreateParticles(num)
  Create()
end

function SetBlendMode(mode)
  SetRendererOption1(kBlendMode, mode)
end

function SetTexture(name)
  _SetTexture(name)
end

-- An emitter counter: called with (particles per second, milliseconds), it
-- answers the whole number of particles due. A rate of 0 emits nothing and
-- leaves the counter as it was.
function NewParticleGenerator()
  local accumulated = 0
  local generator = function(pps, ms)
    if pps == 0 then
      return 0
    end
    accumulated = accumulated + ms
    local n = math.floor(accumulated / 1000 * pps)
    accumulated = accumulated - math.floor(n * 1000 / pps)
    return n
  end
  ParticlesPerSecond = generator
  return generator
end

-- A function of dt that turns true once the time has run out.
function NewTimeout(seconds)
  local remaining = seconds
  return function(dt)
    if remaining < 0 then
      return true
    end
    remaining = remaining - dt
    return false
  end
end

function RequireVelocity()
  if not pVelocity then
    pVelocity = Allocate(2)
  end
end

-- Every frame the velocity gains (0, accel) per second.
function SetUpGravity(accel)
  RequireVelocity()
  pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, accel)))
end

function Update()
end

-- Editor hints in descriptions: here they give their defaults.
function GUI_Slider(default) return default end
function GUI_Texture(default) return default end
function GUI_Select(default) return default end
function GUI_PickTexture(default) return default end
function GUI_ColorPick(r, g, b, a) return r, g, b, a end
function GUI_Graph(t) return t end
