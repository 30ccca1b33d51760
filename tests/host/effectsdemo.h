#pragma once

// The engine host's effects over a screen (--effects): over a grey fill, a
// reversed one-minute black-out confined to the left half by a pushed clip,
// a one-minute white flash confined to the right half, and a particles
// effect of the sample trail ("particles/trail.lua") crossing the screen.
namespace effects_demo {

void Build();
void Update();
void Draw();
void Release();

}  // namespace effects_demo
