#pragma once

// The engine host's 3D model (--model=NAME, --model-time=S): the model file
// NAME loaded through the asset manager, its first model posed by its first
// animation at S seconds and drawn under a fixed perspective over a fill,
// with the depth buffer cleared.
namespace model_demo {

void Build(const char* name, float time);
void Draw();
void Release();

}  // namespace model_demo
