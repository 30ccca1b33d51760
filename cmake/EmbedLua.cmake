# Lua chunks that ship inside the executable.
#
#   ks50_embed_lua(<target> <source.lua> <name>)
#
# Compiles <source.lua> with `luajit -b` when the target builds and gives the
# target the header "<name>_bc.h" on its include path, which holds
#
#   #define luaJIT_BC_<name>_SIZE <bytes>
#   static const unsigned char luaJIT_BC_<name>[] = { ... };
#
# (stripped bytecode; <name> must be a C identifier). Bytecode belongs to the
# LuaJIT build that wrote it, so the header is made at build time and never
# committed. The engine loads it under a chunk name of the caller's choice:
#
#   #include "<name>_bc.h"
#   KS50::LoadEmbeddedChunk(L, luaJIT_BC_<name>, luaJIT_BC_<name>_SIZE, "<chunk name>");
function(ks50_embed_lua target source name)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "ks50_embed_lua: '${name}' is not a C identifier")
  endif()
  get_filename_component(input ${source} ABSOLUTE)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/embedded_lua)
  set(output ${folder}/${name}_bc.inc)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${LUAJIT_EXE} -b -n ${name} -t h ${input} ${output}
    DEPENDS ${input}
    COMMENT "Compiling the Lua chunk ${name}"
    VERBATIM)
  # luajit's header has no include guard; sources compiled together may each include it.
  file(CONFIGURE OUTPUT ${folder}/${name}_bc.h
    CONTENT "#pragma once\n#include \"${name}_bc.inc\"\n")
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
