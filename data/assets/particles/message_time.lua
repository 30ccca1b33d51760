-- The end of a time: the words "Time is up!" rise slowly from the emitter
-- and fade after two seconds; a board that ran out of time starts again
-- after them.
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
pColor:Anim(fAlpha(pTint, fFade(pLife, 2, 2.5, 0)))
Anim(fExpire(fGreater(pLife, 2.5)))

local shown = false

function Update(dt)
  if gActive and not shown then
    CreateParticles(1)
    shown = true
  end
end
