-- Stars that circle a hint's target: each starts on a ring round the
-- emitter ("dPos"), drifts slowly, twinkles through the frames of the spark
-- texture and goes after a second. While "gActive" is true every update
-- emits "particles" stars.

pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(2048)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-40, 40), fRange(-40, 40)))
pScale:Init(dScale * fRange(0.6, 1.2))
pTint:Init(dColor)
pLife:Init(0)

pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 0, 0.3, 1, 1, 0)))
pFrame:Anim(fFade(pLife, 0, 1, 3.99))
Anim(fExpire(fGreater(pLife, 1)))

particles = particles or 25

function Update(dt)
  if gActive then
    CreateParticles(particles / 5)
  end
end
