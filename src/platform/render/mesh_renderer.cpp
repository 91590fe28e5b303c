/*
 * Manages material slots and swings one child part between a rest and an open pose. OnCreated
 * captures the child and its rest pose; later weight changes recompute from that stored pose, so
 * repeated calls do not accumulate drift.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/object.h"

#include <algorithm>

namespace platform
{

Material* MeshRenderer::GetMaterial(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= materials.size())
    {
        return nullptr;
    }
    return &materials[static_cast<size_t>(slot)];
}

void MeshRenderer::SetMaterial(int slot, const Material& material)
{
    if (slot < 0)
    {
        return;
    }
    if (static_cast<size_t>(slot) >= materials.size())
    {
        // Setting slot 3 on a one-slot list also creates slots 1 and 2 with default materials.
        // Growth may reallocate, invalidating pointers from GetMaterial.
        materials.resize(static_cast<size_t>(slot) + 1);
    }
    materials[static_cast<size_t>(slot)] = material;
}

void BlendShapeRenderer::OnCreated()
{
    GameObject* p = part.empty() ? nullptr : Object().FindChild(part);
    if (!p)
    {
        return;
    }
    _part = p->Ref();
    _restPosition = p->Xform().LocalPosition();
    _restRotation = p->Xform().LocalRotation();
    // Applies the weight already stored, which SetBlendShapeWeight keeps even when no part is
    // found.
    Pose();
}

void BlendShapeRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (index != 0)
    {
        return;
    }
    _weight = std::clamp(weight, 0.0f, 100.0f);
    Pose();
}

float BlendShapeRenderer::GetBlendShapeWeight(int index) const { return index == 0 ? _weight : 0.0f; }

void BlendShapeRenderer::Pose()
{
    GameObject* p = _part.Get();
    if (!p)
    {
        return;
    }
    const float w = _weight / 100.0f;
    p->Xform().SetLocalPosition(_restPosition + openPosition * w);
    // Weights are linear in the angle, so a lid half open stands at half the opening angle.
    p->Xform().SetLocalRotation(_restRotation * EulerDegrees(openRotation * w));
}

} // namespace platform
