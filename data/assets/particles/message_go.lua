-- "Go": a burst of green sparkles when play opens (the jewel board, the
-- scrolling puzzle's count-in), fading within a second and a half.
-- One burst, made on the first update while "gActive" is true: a stream
-- for the whole time the message is shown would pile up into a white cloud
-- over the board.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(64)
SetTexture("spark.xml")
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dPos + Vec2(fRange(-20, 20), fRange(-8, 8)))
pVelocity:Init(Vec2(fRange(-160, 160), fRange(-120, 120)))
pScale:Init(dScale * fRange(0.6, 1.2))
pTint:Init(Color(0.3, 1, 0.4, 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 1.5, 0)))
pFrame:Anim(fFade(pLife, 0, 1.5, 3.99))
Anim(fExpire(fGreater(pLife, 1.5)))

local burst = false

function Update(dt)
  if gActive and not burst then
    CreateParticles(40)
    burst = true
  end
end
