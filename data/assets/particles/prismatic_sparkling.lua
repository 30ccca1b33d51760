-- The sparkle round a jewel the quadrant bonus re-rolled: sparkles in the
-- colours of a prism drifting out from the jewel and fading.
-- While "gActive" is true every update emits "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(1024)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-18, 18), fRange(-18, 18)))
pVelocity:Init(Vec2(fRange(-40, 40), fRange(-40, 40)))
pScale:Init(dScale * fRange(0.4, 0.9))
pTint:Init(Color(fRange(0.5, 1), fRange(0.5, 1), fRange(0.5, 1), 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 0.8, 0)))
pFrame:Anim(fFade(pLife, 0, 0.8, 3.99))
Anim(fExpire(fGreater(pLife, 0.8)))

particles = particles or 6

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
