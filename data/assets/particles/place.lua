-- A puff of sparkles where something lands (the notebook button when a page
-- reaches it): each sparkle bursts out of the emitter ("dPos") in its colour
-- ("dColor"), slows, fades and goes after 0.4 seconds. While "gActive" is
-- true every update emits "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(1024)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos)
pVelocity:Init(Vec2(fRange(-120, 120), fRange(-120, 120)))
pScale:Init(dScale * fRange(0.5, 1.0))
pTint:Init(dColor)
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 0.4, 0)))
pFrame:Anim(fFade(pLife, 0, 0.4, 3.99))
Anim(fExpire(fGreater(pLife, 0.4)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
