/*
 * Connects a Lua state to the particle system that its globals currently act on. Bind registers
 * the functions scripts call; the members of TParticleGlobals look at the system pointer first and
 * forward to it, or return nothing or 0 while it is null. Member handles cross between C++ and Lua
 * as small userdata, written by PushParticleMember and read back by ReadParticleMember. The random
 * functions are bound separately, since they draw from the shared generator and use no system.
 */
#include "core/particles/ParticleLuaBindings.h"

#include <cstring>
#include <lua.hpp>
#include <stdexcept>

#include "core/foundation/TMersenneTwister.h"
#include "core/lua/LuaBind.h"
#include "core/lua/ScriptLibraries.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TLuaParticleSystem.h"

namespace KS50 {

namespace {

// Falls back to low when no generator lives, so a script still gets a value from its range.
int RandomRange(int32_t low, int32_t high) {
    TMersenneTwister* random = GetParticleRandom();
    return random ? MtRandRange(*random, low, high) : low;
}

float RandomFloat() { return ParticleRandomFloat(); }

int GetParticleMemberParts(lua_State* L) {
    ParticleMember member;
    // Anything but a handle gives offset 0 and width 0, since ReadParticleMember leaves the member
    // untouched on failure.
    if (!ReadParticleMember(L, 1, &member)) member = ParticleMember(0, 0);
    lua_pushnumber(L, member.GetOffset());
    lua_pushnumber(L, member.GetWidth());
    return 2;
}

}  // namespace

template <int N>
int TParticleGlobals::SetRendererOption(lua_State* L) {
    if (!system) return 0;
    const str name = LuaBinding::TArg<str>::Read(L, 1);
    float values[N];
    // Values start at argument 2, after the name; lua_tonumber turns a missing or non-numeric one
    // into 0.
    for (int i = 0; i < N; ++i) values[i] = static_cast<float>(lua_tonumber(L, i + 2));
    system->SetRendererOption(name, values);
    return 0;
}

void TParticleGlobals::SetNumParticles(int32_t count) {
    if (system) system->SetNumParticles(count);
}

void TParticleGlobals::SetTexture(const str& name) {
    if (system) system->SetTexture(name);
}

void TParticleGlobals::CreateParticles(float count) {
    if (system) system->CreateParticles(count);
}

int TParticleGlobals::Allocate(lua_State* L) {
    if (!system) return 0;
    ParticleMember member;
    const int64_t width = LuaBinding::ToInteger(lua_tonumber(L, 1));
    // The bounds are checked before the cast to int32_t, so a huge width cannot wrap into a small
    // one. The system then checks the total: with 250 floats taken, a width of 10 fails and raises
    // the error.
    if (width < 0 || width > 255 || !system->Allocate(int32_t(width), &member)) {
        throw std::runtime_error("Allocate: a particle holds at most 255 floats in at most 255 members");
    }
    PushParticleMember(L, member);
    return 1;
}

int TParticleGlobals::CompileParam(lua_State* L) { return system ? system->CompileParam(L) : 0; }

uint32_t TParticleGlobals::GetParticleCount() { return system ? system->GetParticleCount() : 0; }

void TParticleGlobals::AccumulateInitStream() {
    if (system) system->AccumulateInitStream();
}

void TParticleGlobals::AccumulateAnimStream() {
    if (system) system->AccumulateAnimStream();
}

void TParticleGlobals::Done() {
    if (system) system->Done();
}

// The bindings get this object's address, so it has to outlive the script that calls them.
void TParticleGlobals::Bind(lua_State* L) {
    BindRawFunction(L, "SetRendererOption1", this, &TParticleGlobals::SetRendererOption<1>);
    BindRawFunction(L, "SetRendererOption2", this, &TParticleGlobals::SetRendererOption<2>);
    BindRawFunction(L, "SetRendererOption3", this, &TParticleGlobals::SetRendererOption<3>);
    BindRawFunction(L, "SetRendererOption4", this, &TParticleGlobals::SetRendererOption<4>);
    BindFunction(L, "SetNumParticles", this, &TParticleGlobals::SetNumParticles);
    BindFunction(L, "_SetTexture", this, &TParticleGlobals::SetTexture);
    BindFunction(L, "CreateParticles", this, &TParticleGlobals::CreateParticles);
    BindRawFunction(L, "Allocate", this, &TParticleGlobals::Allocate);
    BindRawFunction(L, "CompileParam", this, &TParticleGlobals::CompileParam);
    BindRawFunction(L, "GetParticleMemberParts", &GetParticleMemberParts);
    BindFunction(L, "GetParticleCount", this, &TParticleGlobals::GetParticleCount);
    BindFunction(L, "AccumulateInitStream", this, &TParticleGlobals::AccumulateInitStream);
    BindFunction(L, "AccumulateAnimStream", this, &TParticleGlobals::AccumulateAnimStream);
    BindFunction(L, "Done", this, &TParticleGlobals::Done);
}

void BindParticleRandom(lua_State* L) {
    BindFunction(L, "RandomRange", &RandomRange);
    BindFunction(L, "RandomFloat", &RandomFloat);
}

void OpenParticleLibraries(lua_State* L) { OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME); }

void PushParticleMember(lua_State* L, ParticleMember member) {
    // One slot for the userdata and one for the global fetched on top of it.
    lua_checkstack(L, 2);
    void* bytes = lua_newuserdata(L, sizeof(member.handle));
    std::memcpy(bytes, &member.handle, sizeof(member.handle));
    lua_getglobal(L, "ParticleMemberMT");
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        // Without a table the fetched value is dropped, which leaves the bare handle as the one
        // pushed value.
        lua_pop(L, 1);
    }
}

bool ReadParticleMember(lua_State* L, int index, ParticleMember* member) {
    // The exact length keeps the copy inside the block.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(member->handle)) return false;
    std::memcpy(&member->handle, lua_touserdata(L, index), sizeof(member->handle));
    return true;
}

}  // namespace KS50
