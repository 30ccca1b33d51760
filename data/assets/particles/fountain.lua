-- A fountain of sparks: they shoot up from the bottom of the screen, fall
-- back under gravity, fade from gold through red to nothing, shrink through
-- the frames of the spark texture, and go out after two seconds.

pVelocity = Allocate(2)
pLife = Allocate(1)
SetNumParticles(800)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(Vec2(fRange(502, 522), 700))
pVelocity:Init(Vec2(fRange(-180, 180), fRange(-640, -460)))
pScale:Init(fRange(0.7, 1.5))
pLife:Init(0)

SetUpGravity(520)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fFade(pLife, Color(1, 0.85, 0.35, 1), 0.8, Color(1, 0.35, 0.1, 0.9), 1.2, Color(0.5, 0.05, 0.02, 0)))
pFrame:Anim(fFade(pLife, 0, 2, 3.99))
Anim(fExpire(fGreater(pLife, 2)))

local sparks = NewParticleGenerator()

function Update(dt)
  CreateParticles(sparks(300, dt * 1000))
end
