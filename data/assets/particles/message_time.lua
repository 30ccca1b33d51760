-- The end of a time (a search's or the jewel board's): the words "Time is
-- up!" rise slowly from the emitter, stand for two and a half seconds and
-- fade by the time the jewel board's shop comes in to start it again.
-- One particle, made on the first update while "gActive" is true.

pVelocity = Allocate(2)
pLife = Allocate(1)
pTint = Allocate(4)
SetNumParticles(4)
SetTexture("message_time.xml")
SetBlendMode(kBlendNormal)

pPosition:Init(dPos)
pVelocity:Init(Vec2(0, -12))
pScale:Init(dScale)
pTint:Init(Color(1, 1, 1, 1))
pLife:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge() / 1000)
pColor:Anim(fAlpha(pTint, fFade(pLife, 1, 2.6, 1, 0.5, 0)))
Anim(fExpire(fGreater(pLife, 3.1)))

local shown = false

function Update(dt)
  if gActive and not shown then
    CreateParticles(1)
    shown = true
  end
end
