/*
 * Draws a 2D triangle list in submission order, blended and without depth testing, using one
 * program and one vertex array. InitOverlay creates these GL objects and has to succeed before
 * DrawOverlay runs. Each draw streams the vertices and indices, merges neighbouring commands, and
 * picks either the white texture or a cached texture for the command's image. The cache uploads an
 * image again when its version or size changes, and drops entries by comparing their last use with
 * the frame counter.
 */
#include "platform/render/internal/gl.h"
#include "platform/render/internal/gl_api.h"

#include <algorithm>

namespace platform
{

using namespace render_detail;

namespace
{
// Textures of images no frame has drawn for this long are let go (a closed panel's atlas, say).
constexpr long kEvictAfterFrames = 300;

// Fills the texture and records the version and size it now holds, which DrawOverlay compares to
// detect a stale copy. Leaves the texture bound.
void Upload(CachedImage& c, const CpuImage& image)
{
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up in the order given, so texture coordinate v = 0 is the image's top row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    c.version = image.version;
    c.width = image.width;
    c.height = image.height;
}
} // namespace

bool Renderer::Impl::InitOverlay(std::string& error)
{
    overlayProgram = BuildProgram(kOverlayVertex, kOverlayFragment, error);
    if (!overlayProgram)
    {
        return false;
    }
    uScreen = glGetUniformLocation(overlayProgram, "uScreen");
    glUseProgram(overlayProgram);
    glUniform1i(glGetUniformLocation(overlayProgram, "uImage"), 0);

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    // The index buffer binding is stored in the vertex array, so it is made while that array is
    // bound and returns with it at draw time.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
    glBindVertexArray(0);

    // Commands without an image sample this single white texel, so the same shader serves them
    // too.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minification filter expects mipmaps; with only level 0 present the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void Renderer::Impl::DrawOverlay(const DrawList& list)
{
    if (list.indices.empty() || list.vertices.empty())
    {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of ONE so coverage adds up properly: 0.5 drawn over an opaque
    // target gives 0.5 + 1 × 0.5 = 1, where SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProgram);
    glUniform2f(uScreen, static_cast<float>(width), static_cast<float>(height));
    // Bound before the uploads because binding an element array buffer changes whichever vertex
    // array is current.
    glBindVertexArray(overlayVao);
    StreamUpload(GL_ARRAY_BUFFER, overlayVbo, overlayVboCapacity, list.vertices.data(),
                 list.vertices.size() * sizeof(DrawVertex));
    StreamUpload(GL_ELEMENT_ARRAY_BUFFER, overlayIbo, overlayIboCapacity, list.indices.data(),
                 list.indices.size() * sizeof(uint32_t));
    glActiveTexture(GL_TEXTURE0);

    const size_t total = list.indices.size();
    size_t i = 0;
    while (i < list.commands.size())
    {
        const DrawCommand& first = list.commands[i];
        // 64-bit, so the sum of start and count cannot wrap before it is clipped.
        uint64_t end = uint64_t(first.firstIndex) + first.indexCount;
        // Neighbouring commands with the same image and contiguous indices go out as one call.
        size_t j = i + 1;
        // For example, ranges 0..6 and 6..18 with one image become a single call for 0..18; a next
        // command starting at 30 begins a new call. Only neighbours merge, which preserves the
        // painting order.
        while (j < list.commands.size() && list.commands[j].image == first.image && list.commands[j].firstIndex == end)
        {
            end += list.commands[j].indexCount;
            ++j;
        }
        // Advanced here so that each `continue` below moves on to the next run.
        i = j;
        // A command reaching past the index list is clipped to it rather than read out of bounds.
        const uint64_t begin = std::min<uint64_t>(first.firstIndex, total);
        // With 12 indices, a run 6..18 is cut to 6..12, and one starting at 20 collapses to 12..12
        // and is skipped.
        end = std::min<uint64_t>(end, total);
        if (end <= begin)
        {
            continue;
        }
        GLuint texture = whiteTexture;
        if (const CpuImage* image = first.image)
        {
            // An upload reads width × height × 4 bytes, so an image with fewer is not drawn. Its
            // last use is not refreshed either.
            if (image->width <= 0 || image->height <= 0 ||
                image->rgba.size() < static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
            {
                continue;
            }
            CachedImage* cached = nullptr;
            for (CachedImage& c : images)
            {
                if (c.image == image)
                {
                    cached = &c;
                    break;
                }
            }
            if (!cached)
            {
                CachedImage c;
                c.image = image;
                glGenTextures(1, &c.texture);
                glBindTexture(GL_TEXTURE_2D, c.texture);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                Upload(c, *image);
                images.push_back(c);
                // Taken after push_back, which may move the entries.
                cached = &images.back();
            }
            else if (cached->version != image->version || cached->width != image->width ||
                     cached->height != image->height)
            {
                Upload(*cached, *image);
            }
            cached->lastUsed = frame;
            texture = cached->texture;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        // With an element buffer bound, the last argument is a byte offset into it: starting at
        // index 6 means offset 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(begin * sizeof(uint32_t)));
        ++drawCalls;
    }
    glBindVertexArray(0);

    for (size_t k = 0; k < images.size();)
    {
        if (frame - images[k].lastUsed > kEvictAfterFrames)
        {
            // An image last drawn in frame 100 is released from frame 401 on. The last entry fills
            // the gap, so `k` stays put to examine it next; order is irrelevant because lookups
            // scan the whole list.
            glDeleteTextures(1, &images[k].texture);
            images[k] = images.back();
            images.pop_back();
        }
        else
        {
            ++k;
        }
    }
}

} // namespace platform
