/*
 * Shades models in hard bands of light and draws ink outlines, using OpenGL's fixed-function state
 * and one GLSL program. RampOn puts a 1D brightness table on texture unit 1, and ProgramOn selects
 * the program that looks its lighting up there; the matching Off calls switch these off again.
 * DrawInk needs ProgramOff first, because the toon program ignores the current colour that carries
 * the ink. The table and the program are kept in file-level names where 0 means not made, a state
 * that Release brings back.
 */
#include "core/render/TToonShading.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace KS50 {

namespace {

// Made on first use and never deleted; guarded by the renderer mutex.
GLuint gProgram = 0;
// Made in the same step as gProgram, so testing gProgram covers the shaders too; the names are
// kept for Release to delete.
GLuint gVertexShader = 0;
GLuint gFragmentShader = 0;
GLuint gRampTexture = 0;

// Lights 0 to 2 are taken as directional lights of the fixed-function state.
const char* const kVertexSource = R"(#version 110
varying vec3 normal;
varying vec3 lightDir[3];
varying vec3 halfVector[3];
varying vec4 diffuse[3];
varying vec4 ambient;

void main() {
    normal = normalize(gl_NormalMatrix * gl_Normal);
    ambient = gl_LightModel.ambient * gl_FrontMaterial.ambient;
    for (int i = 0; i < 3; ++i) {
        lightDir[i] = normalize(vec3(gl_LightSource[i].position));
        halfVector[i] = normalize(gl_LightSource[i].halfVector.xyz);
        diffuse[i] = gl_FrontMaterial.diffuse * gl_LightSource[i].diffuse;
        ambient += gl_FrontMaterial.ambient * gl_LightSource[i].ambient;
    }
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
)";

// The light is summed first and each channel of the sum then goes through the ramp, so the bands
// follow the total light and not each lamp. A red sum of 0.5 falls on texel 16 of 32 and becomes
// 0.7 before the base texture multiplies it. Interpolation can shorten the normal between
// vertices, hence the second normalize.
const char* const kFragmentSource = R"(#version 110
uniform sampler2D baseMap;
uniform sampler1D luminanceMap;
varying vec3 normal;
varying vec3 lightDir[3];
varying vec3 halfVector[3];
varying vec4 diffuse[3];
varying vec4 ambient;

void main() {
    vec4 color = ambient;
    vec3 n = normalize(normal);
    for (int i = 0; i < 3; ++i) {
        float d = max(dot(n, lightDir[i]), 0.0);
        if (d > 0.0) {
            color += diffuse[i] * d;
            float s = max(dot(n, normalize(halfVector[i])), 0.0);
            // pow(0, 0) is undefined.
            if (s > 0.0) {
                color += gl_FrontMaterial.specular * gl_LightSource[i].specular *
                         pow(s, gl_FrontMaterial.shininess);
            }
        }
    }
    vec4 toon = vec4(texture1D(luminanceMap, min(color.r, 1.0)).r,
                     texture1D(luminanceMap, min(color.g, 1.0)).g,
                     texture1D(luminanceMap, min(color.b, 1.0)).b, 1.0);
    gl_FragColor = toon * texture2D(baseMap, gl_TexCoord[0].st);
}
)";

// The null length array makes OpenGL read the source up to its terminating zero. OpenGL keeps its
// own copy of the text.
GLuint CompileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

// Each limit belongs to its own band: texel 5 gives 0.2 and texel 6 gives 0.5. Texels below 0 give
// 0.0 and those above 23 give 1.0, so no index is out of range.
float TToonShading::RampValue(int texel) {
    if (texel <= 0) return 0.0f;
    if (texel <= 5) return 0.2f;
    if (texel <= 11) return 0.5f;
    if (texel <= 19) return 0.7f;
    if (texel <= 23) return 0.9f;
    return 1.0f;
}

void TToonShading::RampOn() {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_1D);
    // The combine settings belong to unit 1 and serve fixed-function drawing; while a program is
    // in use its fragment shader does the lookup instead.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
    if (gRampTexture == 0) {
        GLfloat texels[kRampSize * 3];
        for (int i = 0; i < kRampSize; ++i)
            texels[i * 3] = texels[i * 3 + 1] = texels[i * 3 + 2] = RampValue(i);
        glGenTextures(1, &gRampTexture);
        glBindTexture(GL_TEXTURE_1D, gRampTexture);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, kRampSize, 0, GL_RGB, GL_FLOAT, texels);
    } else {
        glBindTexture(GL_TEXTURE_1D, gRampTexture);
    }
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete. Nearest sampling also keeps the band edges hard, where linear would blend 0.5
    // into 0.7.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Repeating would wrap a fully lit 1.0 round to the darkest texel.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
}

void TToonShading::RampOff() {
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_1D);
    glActiveTexture(GL_TEXTURE0);
}

void TToonShading::ProgramOn() {
    if (gProgram == 0) {
        gProgram = glCreateProgram();
        gVertexShader = CompileShader(GL_VERTEX_SHADER, kVertexSource);
        gFragmentShader = CompileShader(GL_FRAGMENT_SHADER, kFragmentSource);
        glAttachShader(gProgram, gVertexShader);
        glAttachShader(gProgram, gFragmentShader);
        glLinkProgram(gProgram);
    }
    // Must come before the uniforms, since glUniform1i writes to the program in use. The sampler
    // values are texture unit numbers, not texture names.
    glUseProgram(gProgram);
    glUniform1i(glGetUniformLocation(gProgram, "baseMap"), 0);
    glUniform1i(glGetUniformLocation(gProgram, "luminanceMap"), 1);
}

void TToonShading::ProgramOff() { glUseProgram(0); }

void TToonShading::DrawInk(uint32_t mode, int vertexCount, const uint16_t* indices, int indexCount,
                           const TVec4& color, float lineWidth) {
    // GL_TEXTURE_2D is read and switched for the active unit, which RampOn and RampOff leave at 0.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean colorArray = glIsEnabled(GL_COLOR_ARRAY);

    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    // The outline is the ink colour alone, not tinted by vertex colours or the texture.
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    // Back faces are drawn as lines and front faces are culled, so what shows is the rim of thick
    // lines that sticks out past the model's silhouette.
    glPolygonMode(GL_BACK, GL_LINE);
    glCullFace(GL_FRONT);
    glDepthFunc(GL_LEQUAL);
    // The ink is tested against the depth buffer but leaves no depth of its own, so it cannot hide
    // what is drawn later.
    glDepthMask(GL_FALSE);
    glColor4f(color.x, color.y, color.z, color.w);
    GLfloat previousWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &previousWidth);
    glLineWidth(lineWidth);
    // A positive offset pushes the lines away from the viewer, so that surfaces in front of them
    // cover them. It takes effect through GL_POLYGON_OFFSET_LINE because the faces are in line
    // mode.
    glPolygonOffset(1.0f, 25.0f);
    glEnable(GL_POLYGON_OFFSET_LINE);

    if (indices) {
        glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
    } else {
        glDrawArrays(mode, 0, vertexCount);
    }

    glDisable(GL_POLYGON_OFFSET_LINE);
    // Depth writes, culled face, depth test and polygon mode go to OpenGL's defaults and not to
    // the values found on entry; a caller that uses others must set them again.
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glPolygonMode(GL_BACK, GL_FILL);
    glLineWidth(previousWidth);
    if (colorArray) glEnableClientState(GL_COLOR_ARRAY);
    if (texturing) glEnable(GL_TEXTURE_2D);
    if (lighting) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    if (culling) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (blending) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

uint32_t TToonShading::GetProgram() { return gProgram; }

uint32_t TToonShading::GetRampTexture() { return gRampTexture; }

void TToonShading::Release() {
    if (gProgram != 0) {
        glDeleteProgram(gProgram);
        glDeleteShader(gVertexShader);
        glDeleteShader(gFragmentShader);
    }
    if (gRampTexture != 0) glDeleteTextures(1, &gRampTexture);
    // Zeroed names make the next RampOn and ProgramOn build new objects instead of binding deleted
    // ones.
    gProgram = gVertexShader = gFragmentShader = gRampTexture = 0;
}

}  // namespace KS50
