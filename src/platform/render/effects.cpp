/*
 * Draws the scene's line renderers and particles, rebuilding their vertex data on the CPU each
 * frame. InitEffects compiles the two shader programs and records the vertex layouts once;
 * DrawEffects then fills the shared vertex vectors, uploads them and issues at most three draws:
 * all lines, blended particles and additive particles. InitEffects must have succeeded before the
 * first draw. DrawEffects relies on blending being enabled by its caller and changes the blend
 * function only for the additive group.
 */
#include "platform/core/object.h"
#include "platform/render/internal/gl.h"
#include "platform/render/internal/gl_api.h"
#include "platform/render/particles.h"
#include "platform/render/render_scene.h"

namespace platform
{

using namespace render_detail;

bool Renderer::Impl::InitEffects(std::string& error)
{
    lineProgram = BuildProgram(kLineVertex, kLineFragment, error);
    // Skipped if the line program failed, so the error text keeps the first failure.
    particleProgram = lineProgram ? BuildProgram(kParticleVertex, kParticleFragment, error) : 0;
    if (!lineProgram || !particleProgram)
    {
        return false;
    }
    uLineViewProj = glGetUniformLocation(lineProgram, "uViewProj");
    uParticleViewProj = glGetUniformLocation(particleProgram, "uViewProj");
    uCameraRight = glGetUniformLocation(particleProgram, "uCameraRight");
    uCameraUp = glGetUniformLocation(particleProgram, "uCameraUp");

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this moment along with the layout, so drawing
    // later needs only the vertex array bound. StreamUpload replaces the buffer's storage but
    // keeps its name, which leaves this link intact.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));

    // A unit quad centred on the origin, in triangle strip order; the vertex shader scales it by
    // each particle's size.
    static const float kCorners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleCornerVbo);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleCornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glEnableVertexAttribArray(1);
    // Position and size arrive as one vec4.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<const void*>(offsetof(ParticleVertex, position)));
    // Advances once per instance, so all four corners of a quad read the same particle.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<const void*>(offsetof(ParticleVertex, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void Renderer::Impl::DrawEffects(const World& world, const RenderScene& scene, const Mat4& viewProj, const Vec3& eye,
                                 const Quat& cameraRotation)
{
    // Beams: each segment a ribbon turned about its own axis to face the eye.
    lineVertices.clear();
    for (const auto& h : scene.LineRenderers())
    {
        const LineRenderer* r = h.Get();
        // Fewer than two points make no segment, and an almost clear colour would draw nothing
        // visible.
        if (!r || r->positions.size() < 2 || r->color.w <= 0.001f)
        {
            continue;
        }
        const Mat4& toWorld = r->Xform().LocalToWorld();
        auto point = [&](size_t i)
        { return r->useWorldSpace ? r->positions[i] : Vec3(toWorld * Vec4(r->positions[i], 1)); };
        for (size_t i = 0; i + 1 < r->positions.size(); ++i)
        {
            const Vec3 a = point(i);
            const Vec3 b = point(i + 1);
            // Perpendicular to both the segment and the direction from its midpoint to the eye, so
            // the ribbon turns its broad side to the viewer. Its length is near zero when the two
            // points coincide or the segment points straight at the eye; such segments are
            // skipped, as there is no direction to widen them in.
            const Vec3 side = glm::cross(b - a, eye - (a + b) * 0.5f);
            const float len = glm::length(side);
            if (len < 1e-8f)
            {
                continue;
            }
            // Half the width to each side: a width of 0.2 moves each edge 0.1 from the centre
            // line.
            const Vec3 s = side / len * (r->width * 0.5f);
            const LineVertex q[4] = {{a - s, r->color}, {a + s, r->color}, {b + s, r->color}, {b - s, r->color}};
            // Two triangles per segment, written out without indices: three points give two
            // segments and 12 vertices. Neighbouring segments are not joined at the corners.
            lineVertices.insert(lineVertices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        }
    }
    // A ribbon or particle quad may face either way, so culling is off for both. It is still off
    // on return; a caller that needs culling must turn it on again.
    glDisable(GL_CULL_FACE);
    if (!lineVertices.empty())
    {
        glUseProgram(lineProgram);
        glUniformMatrix4fv(uLineViewProj, 1, GL_FALSE, &viewProj[0][0]);
        glBindVertexArray(lineVao);
        StreamUpload(GL_ARRAY_BUFFER, lineVbo, lineCapacity, lineVertices.data(),
                     lineVertices.size() * sizeof(LineVertex));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices.size()));
        ++drawCalls;
    }

    // Particles: the blended systems' then the additive ones', each group one instanced draw.
    particles.clear();
    size_t additiveFrom = 0;
    if (const ParticleSystems* systems = world.GetService<ParticleSystems>())
    {
        // Two passes over the systems gather both groups into one vector, so a single upload
        // serves both draws. additiveFrom marks where the second group begins and equals the total
        // when there are no additive particles.
        for (bool additive : {false, true})
        {
            if (additive)
            {
                additiveFrom = particles.size();
            }
            systems->ForEach(
                [&](const ParticleSystem& p)
                {
                    if (p.additive == additive)
                    {
                        const auto v = p.Vertices();
                        particles.insert(particles.end(), v.begin(), v.end());
                    }
                });
        }
    }
    if (!particles.empty())
    {
        // The camera's own axes in world space, which the vertex shader uses to spread each quad
        // parallel to the screen.
        const Vec3 right = cameraRotation * kRight;
        const Vec3 up = cameraRotation * kUp;
        glUseProgram(particleProgram);
        glUniformMatrix4fv(uParticleViewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(uCameraRight, 1, &right.x);
        glUniform3fv(uCameraUp, 1, &up.x);
        glBindVertexArray(particleVao);
        StreamUpload(GL_ARRAY_BUFFER, particleVbo, particleCapacity, particles.data(),
                     particles.size() * sizeof(ParticleVertex));
        if (additiveFrom > 0)
        {
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(additiveFrom));
            ++drawCalls;
        }
        if (particles.size() > additiveFrom)
        {
            // Additive light: the colour scaled by its alpha is added to what is behind.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            // OpenGL 3.3 and WebGL 2 have no core draw call that starts at a given instance, so
            // the attribute pointers are moved instead. With 100 blended and 40 additive
            // particles, they skip 100 vertices and the draw asks for 40 instances. The pointers
            // refer to particleVbo, which StreamUpload left bound.
            const GLuint base = static_cast<GLuint>(additiveFrom);
            // Adds no member offset, so position has to stay the first member of ParticleVertex.
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                                  reinterpret_cast<const void*>(base * sizeof(ParticleVertex)));
            glVertexAttribPointer(
                2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                reinterpret_cast<const void*>(base * sizeof(ParticleVertex) + offsetof(ParticleVertex, color)));
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size() - additiveFrom));
            ++drawCalls;
            // The vertex array keeps pointer changes, so without this reset the next frame's
            // blended group would be read from the shifted start. The blend function is put back
            // for whatever is drawn next.
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                                  reinterpret_cast<const void*>(offsetof(ParticleVertex, color)));
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    glBindVertexArray(0);
}

} // namespace platform
