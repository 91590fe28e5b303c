/*
 * Holds the renderer's low-level OpenGL helpers and the source of its shaders. BuildProgram
 * compiles a vertex and a fragment source, each behind a version line chosen for the platform, and
 * links them; the sources below therefore carry no version line of their own. Failures come back
 * as a zero program or false with a message in the error string, and objects created on the way
 * are deleted. StreamUpload is the shared path for vertex data that changes every frame. All of it
 * needs a current OpenGL context.
 */
#include "platform/render/internal/gl.h"

#include "platform/render/internal/gl_api.h"

#include <algorithm>
#include <fmt/format.h>

namespace platform::render_detail
{

namespace
{
#if defined(__EMSCRIPTEN__)
// GLSL ES 3.00 is GLSL 3.30 for everything the shaders use, once the precisions are stated.
constexpr const char* kVersionLine = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* kVersionLine = "#version 330 core\n";
#endif

// Returns 0 and fills the error on failure; the failed shader is deleted here, so the caller has
// nothing to free.
GLuint Compile(GLenum kind, const char* prefix, const char* source, std::string& error)
{
    const GLuint s = glCreateShader(kind);
    // GLSL wants the version directive before anything else, and a prefix of defines has to
    // precede the source that tests them, so this order is fixed.
    const char* parts[] = {kVersionLine, prefix, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        error = fmt::format("{} shader does not compile: {}", kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

bool ContextSupported(std::string& error)
{
#if defined(__EMSCRIPTEN__)
    // The window asked for WebGL 2 and fails to open without it: every call the renderer makes is there.
    (void)error;
    return true;
#else
    // epoxy reports the version as ten times the major number plus the minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33)
    {
        error = "OpenGL 3.3 or later is needed";
        return false;
    }
    return true;
#endif
}

void ClearDepth(float depth)
{
#if defined(__EMSCRIPTEN__)
    glClearDepthf(depth);
#else
    // glClearDepthf is core only from 4.1; a 3.3 driver may lack it.
    glClearDepth(static_cast<double>(depth));
#endif
}

// The prefix goes to the fragment shader alone; this is how a value such as POINT_LIGHTS can be
// set per program. The caller owns the returned program. The error string is written only on
// failure, so it should not be used to detect one.
uint32_t BuildProgram(const char* vertex, const char* fragment, std::string& error, const char* fragmentPrefix)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, "", vertex, error);
    if (!vs)
    {
        return 0;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentPrefix, fragment, error);
    if (!fs)
    {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The linked program no longer needs its shaders. Deleting an attached shader only marks it,
    // and it goes away with the program, so this is right whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        error = fmt::format("shader program does not link: {}", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Capacity belongs to the caller, one per buffer, and must start at 0 for a new buffer and be kept
// between calls. With a capacity of 1000, a request for 1100 bytes grows it to 1500, and one for
// 4000 to exactly 4000; it never shrinks. The buffer stays bound to the target afterwards, and
// callers may set attribute pointers on that basis.
void StreamUpload(uint32_t target, uint32_t buffer, size_t& capacity, const void* data, size_t bytes)
{
    glBindBuffer(target, buffer);
    if (bytes > capacity)
    {
        // Grow by half again so that a slowly rising count does not reallocate every frame.
        capacity = std::max(bytes, capacity + capacity / 2);
    }
    // Fresh storage each frame (orphaning): the driver need not wait for the previous frame's draws.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    // With no bytes the data pointer may be null, so nothing is copied.
    if (bytes > 0)
    {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

// Meshes: colours are flat per instance; light is one sun and an ambient term, lit per vertex, and
// POINT_LIGHTS (1 to 4) point lights per pixel. The software rasteriser runs a loop with a uniform bound
// many times slower than one it can unroll, so there is one program per point light count. The pattern is
// computed from the tiled texture coordinates, so no texture is sampled at all.
const char* const kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iPattern;
layout(location = 9) in vec4 iTilingOffset;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
out vec3 vWorld;
out vec2 vUv;
out vec3 vLight;
flat out vec4 vColor;
flat out vec4 vPattern;
flat out vec2 vParams;
void main()
{
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation times a scale, without a per-vertex matrix inverse.
    vec3 c0 = iModel0.xyz, c1 = iModel1.xyz, c2 = iModel2.xyz;
    vec3 invScale2 = 1.0 / max(vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2)), vec3(1e-12));
    vec3 n = normalize(mat3(c0, c1, c2) * (aNormal * invScale2));
    // Ambient a little stronger from the sky than from below, and a wrapped diffuse term, keep shaded sides
    // readable instead of black. Lit per vertex: the flat look needs no more, and the software rasteriser pays
    // per pixel. Emission fades the light out towards the plain colour.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * max(dot(n, uSunDir) * 0.6 + 0.2, 0.0);
    vLight = mix(light, vec3(1.0), iParams.y);
    vWorld = world.xyz;
    vUv = aUv * iTilingOffset.xy + iTilingOffset.zw;
    vColor = iColor;
    vPattern = iPattern;
    vParams = iParams.xy;
    gl_Position = uViewProj * world;
}
)";

// PatternMask gives the share of the pattern colour, 0 to 1, which the pattern's alpha then
// scales. Kind 1 is a checker of 8 by 8 cells per texture unit, 2 a stripe over the upper half of
// each unit, 3 an upward chevron, 4 a two by two grid of dots; others leave the base colour. A
// point light's w acts as one over its range squared: with range 10, w is 0.01, and at distance 5
// the fade is 0.75, squared to 0.56. Full emission removes point light as well as sun and ambient.
const char* const kMeshFragment = R"(in vec3 vWorld;
in vec2 vUv;
in vec3 vLight;
flat in vec4 vColor;
flat in vec4 vPattern;
flat in vec2 vParams;
#ifdef POINT_LIGHTS
uniform vec4 uPointPos[POINT_LIGHTS];
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
out vec4 outColor;
float PatternMask(int kind, vec2 p)
{
    if (kind == 1)
    {
        // The checker averaged over the pixel's footprint: far away, where cells shrink below a pixel, it fades
        // to an even tone instead of shimmering.
        vec2 q = p * 8.0;
        vec2 w = max(fwidth(q), vec2(1e-4));
        vec2 i = 2.0 * (abs(fract((q - 0.5 * w) * 0.5) - 0.5) - abs(fract((q + 0.5 * w) * 0.5) - 0.5)) / w;
        return 0.5 - 0.5 * i.x * i.y;
    }
    if (kind == 2)
    {
        float q = p.y * 2.0;
        float w = max(fwidth(q), 1e-4);
        return 0.5 - (abs(fract((q - 0.5 * w) * 0.5) - 0.5) - abs(fract((q + 0.5 * w) * 0.5) - 0.5)) / w;
    }
    if (kind == 3)
    {
        vec2 q = fract(p) - 0.5;
        float d = q.y + abs(q.x);
        return (abs(d - 0.1) < 0.1 && abs(q.x) < 0.32) ? 1.0 : 0.0;
    }
    if (kind == 4)
    {
        vec2 q = fract(p * 2.0) - 0.5;
        return step(length(q), 0.25);
    }
    return 0.0;
}
void main()
{
    vec3 base = mix(vColor.rgb, vPattern.rgb, PatternMask(int(vParams.x + 0.5), vUv) * vPattern.a);
    vec3 light = vLight;
#ifdef POINT_LIGHTS
    // Point lights fall off too fast across a big face to be lit per vertex. A glow that fades with the square of
    // the distance, whatever the surface faces, reads as a thruster's light and costs no square root.
    vec3 points = vec3(0.0);
    for (int i = 0; i < POINT_LIGHTS; ++i)
    {
        vec3 d = uPointPos[i].xyz - vWorld;
        float fade = max(1.0 - dot(d, d) * uPointPos[i].w, 0.0);
        points += uPointColor[i] * (fade * fade);
    }
    light += points * (1.0 - vParams.y);
#endif
    outColor = vec4(base * light, vColor.a);
}
)";

// Positions are already in world space, as the ribbons are built on the CPU, so there is no model
// matrix here.
const char* const kLineVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main()
{
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Lines are unlit; the alpha is passed on for the blend stage to use.
const char* const kLineFragment = R"(in vec4 vColor;
out vec4 outColor;
void main()
{
    outColor = vColor;
}
)";

// Particles: camera-facing round quads, one instance each.
const char* const kParticleVertex = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main()
{
    vCorner = aCorner;
    vColor = iColor;
    vec3 world = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iPositionSize.w;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// r is 0 at the centre, 1 at the middle of each side and about 1.41 at the corners, so the quad
// shows as a disc. Alpha is full up to 0.7 and falls smoothly to zero at 1; at 0.85 it is half.
// Discarding the clear corners keeps them from touching the colour or depth buffer.
const char* const kParticleFragment = R"(in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main()
{
    float r = length(vCorner) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.7, 1.0, r));
    if (a <= 0.0)
    {
        discard;
    }
    outColor = vec4(vColor.rgb, a);
}
)";

// Maps window pixels straight to clip space with the origin at the bottom left: on an 800 by 600
// screen, (400, 300) lands at (0, 0). uScreen must be in the same pixels as the positions and not
// zero.
const char* const kOverlayVertex = R"(layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The vertex colour tints the image, alpha included: opaque white shows the image as it is, while
// a white texel shows the plain vertex colour.
const char* const kOverlayFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 outColor;
void main()
{
    outColor = texture(uImage, vUv) * vColor;
}
)";

} // namespace platform::render_detail
