-- A place worth a look: a few slow, pale sparkles that rise around the
-- emitter and fade after a second. While "gActive" is true every update
-- emits "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(1024)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-25, 25), fRange(-25, 25)))
pVelocity:Init(Vec2(fRange(-10, 10), fRange(-40, -10)))
pScale:Init(dScale * fRange(0.3, 0.7))
pTint:Init(Color(0.9, 0.95, 1, 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 1, 0)))
pFrame:Anim(fFade(pLife, 0, 1, 3.99))
Anim(fExpire(fGreater(pLife, 1)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles / 5)
  end
end
