#pragma once
// The Lua side of particle systems: the functions bound into a system's
// state, member handles as Lua values, and the libraries particle states open.

#include <cstdint>

#include "core/foundation/str.h"
#include "core/particles/TParticleFunction.h"

struct lua_State;

namespace KS50 {

class TLuaParticleSystem;

// What the bound globals of one Lua state act on: they do nothing while no
// system is set.
class TParticleGlobals {
public:
    TLuaParticleSystem* system = nullptr;

    // Binds every global of a particle state but the random functions.
    void Bind(lua_State* L);

private:
    template <int N>
    int SetRendererOption(lua_State* L);
    void SetNumParticles(int32_t count);
    void SetTexture(const str& name);
    void CreateParticles(float count);
    int Allocate(lua_State* L);
    int CompileParam(lua_State* L);
    uint32_t GetParticleCount();
    void AccumulateInitStream();
    void AccumulateAnimStream();
    void Done();
};

// "RandomRange" and "RandomFloat", on the particle systems' generator.
void BindParticleRandom(lua_State* L);

// The math library, opened after the host's libraries.
void OpenParticleLibraries(lua_State* L);

// A handle as a full userdata of four bytes whose metatable is the global
// "ParticleMemberMT" of the moment.
void PushParticleMember(lua_State* L, ParticleMember member);
// Only such a userdata is a handle: false for anything else.
bool ReadParticleMember(lua_State* L, int index, ParticleMember* member);

}  // namespace KS50
