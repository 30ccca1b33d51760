-- "Go": a burst of green sparkles when play opens (the jewel board, the
-- scrolling puzzle's count-in), fading within a second and a half.
-- While "gActive" is true every update emits "particles" sparkles.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(2048)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-20, 20), fRange(-8, 8)))
pVelocity:Init(Vec2(fRange(-80, 80), fRange(20, 140)))
pScale:Init(dScale * fRange(0.6, 1.2))
pTint:Init(Color(0.3, 1, 0.4, 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 1.5, 0)))
pFrame:Anim(fFade(pLife, 0, 1.5, 3.99))
Anim(fExpire(fGreater(pLife, 1.5)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
