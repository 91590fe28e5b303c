/*
 * Sets the tiling of the renderer's first material once, on the first frame, from the object's
 * world scale along z: a scale of 25 gives -2.5 repeats. Without a renderer or material nothing
 * happens.
 */
#include "player/ground_texture_adjuster.h"

#include "platform/core/object.h"
#include "platform/render/mesh_renderer.h"

namespace game
{

void GroundTextureAdjuster::OnFirstFrame()
{
    platform::MeshRenderer* renderer = Object().GetComponent<platform::MeshRenderer>();
    platform::Material* material = renderer ? renderer->GetMaterial(0) : nullptr;
    if (material)
    {
        material->tiling = platform::Vec2(1.0f, Xform().LossyScale().z / -kUnitsPerRepeat);
    }
}

} // namespace game
