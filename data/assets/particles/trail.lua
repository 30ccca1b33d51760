-- A trail of sparkles behind a moving emitter, for effects that fly over the
-- screen (the sparkles that fly to the HUD among them). Each sparkle starts at
-- the emitter ("dPos") in its colour ("dColor") and at its scale ("dScale"),
-- drifts a little, shrinks through the frames of the spark texture, fades out
-- and goes after half a second. While "gActive" is true every update emits
-- "particles" sparkles; the effect that plays the trail sets both.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(2048)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-3, 3), fRange(-3, 3)))
pVelocity:Init(Vec2(fRange(-40, 40), fRange(-40, 40)))
pScale:Init(dScale * fRange(0.4, 0.9))
pTint:Init(dColor)
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 0.5, 0)))
pFrame:Anim(fFade(pLife, 0, 0.5, 3.99))
Anim(fExpire(fGreater(pLife, 0.5)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles)
  end
end
