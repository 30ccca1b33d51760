-- A pipe path that does not hold: a short burst of red sparkles that sink
-- and fade within a second. While "gActive" is true every update emits
-- "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(1024)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-30, 30), fRange(-8, 8)))
pVelocity:Init(Vec2(fRange(-120, 120), fRange(-20, 140)))
pScale:Init(dScale * fRange(0.6, 1.1))
pTint:Init(Color(1, 0.2, 0.15, 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 0.5, 1, 0)))
pFrame:Anim(fFade(pLife, 0, 1, 3.99))
Anim(fExpire(fGreater(pLife, 1)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
