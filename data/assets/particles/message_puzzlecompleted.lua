-- A solved puzzle: a wide burst of green and golden sparkles that rise from
-- the emitter and fade within two seconds. While "gActive" is true every
-- update emits "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(2048)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-60, 60), fRange(-10, 10)))
pVelocity:Init(Vec2(fRange(-200, 200), fRange(-220, 20)))
pScale:Init(dScale * fRange(0.7, 1.4))
pTint:Init(Color(0.5, 1, 0.4, 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 2, 0)))
pFrame:Anim(fFade(pLife, 0, 2, 3.99))
Anim(fExpire(fGreater(pLife, 2)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
