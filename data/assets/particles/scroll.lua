-- A trail of sparkles rising from a notebook page that has just arrived:
-- each starts at the emitter ("dPos"), floats up, fades and goes after 0.6
-- seconds. While "gActive" is true every update emits "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(1024)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-10, 10), fRange(-4, 4)))
pVelocity:Init(Vec2(fRange(-20, 20), fRange(-90, -50)))
pScale:Init(dScale * fRange(0.4, 0.8))
pTint:Init(dColor)
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 0.6, 0)))
pFrame:Anim(fFade(pLife, 0, 0.6, 3.99))
Anim(fExpire(fGreater(pLife, 0.6)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
