-- The dust a falling jewel raises where it lands: a few grey specks that
-- drift out from under it and fade within half a second. Only a few: a
-- match lands a jewel in every column it emptied, and the board must stay
-- in sight.
-- One puff, made on the first update while "gActive" is true.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(8)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-22, 22), fRange(16, 24)))
pVelocity:Init(Vec2(fRange(-50, 50), fRange(-20, 10)))
pScale:Init(dScale * fRange(0.3, 0.5))
pTint:Init(Color(0.5, 0.48, 0.44, 0.8))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 0.5, 0)))
pFrame:Anim(fFade(pLife, 0, 0.5, 3.99))
Anim(fExpire(fGreater(pLife, 0.5)))

local puffed = false

function Update(dt)
  if gActive and not puffed then
    CreateParticles(6)
    puffed = true
  end
end
