#pragma once

#include <cstdint>

#include "core/foundation/TVector.h"

namespace KS50 {

// The toon-shading pass (a luminance ramp on texture unit 1 read by a shader
// program over the fixed-function lights 0 to 2) and the ink-outline pass.
// The ramp and the program are made on first use in the current context and
// kept for the life of the process (shared contexts see them too). Only the
// thread that holds the renderer mutex may use them.
class TToonShading {
public:
    static constexpr int kRampSize = 32;

    // Unit 1 modulates the previous stage with the ramp; unit 0 is active
    // again afterwards.
    static void RampOn();
    static void RampOff();
    // Uses the program with "baseMap" on unit 0 and "luminanceMap" on unit 1.
    static void ProgramOn();
    static void ProgramOff();

    // Draws the primitives of the vertex arrays already set up once more, as
    // back-face outlines in the ink colour. mode is the OpenGL primitive; with
    // indices, indexCount 16-bit indices are drawn, else vertexCount vertices.
    static void DrawInk(uint32_t mode, int vertexCount, const uint16_t* indices, int indexCount,
                        const TVec4& color, float lineWidth);

    // The ramp's value at a texel: the same in red, green and blue.
    static float RampValue(int texel);

    // 0 until made.
    static uint32_t GetProgram();
    static uint32_t GetRampTexture();
    // Deletes the ramp and the program; the next use makes them again. For a
    // context that goes with no other context sharing its objects: call it with
    // that context current.
    static void Release();
};

}  // namespace KS50
