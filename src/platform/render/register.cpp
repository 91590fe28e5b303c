/*
 * Gives the registry the names of the rendering enums, structs and components, together with their
 * fields. Enums and plain structs go in first, followed by the components that use them. The two
 * mesh renderer kinds share one template for their common fields and differ only in what is added
 * afterwards. Particle systems are not covered here; they have a registration function of their
 * own.
 */
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"

namespace platform
{

namespace
{
/// The fields every mesh renderer kind shares; T is MeshRenderer or a type built on it.
template <class T> void MeshFields(TypeBuilder<T>& b)
{
    // The address of an inherited member has the base's type, here MeshKind MeshRenderer::*, so
    // each cast restates it as a member of T. For MeshRenderer itself nothing changes; a T
    // unrelated to MeshRenderer does not compile.
    b.Field("mesh", static_cast<MeshKind T::*>(&MeshRenderer::mesh))
        .Field("materials", static_cast<std::vector<Material> T::*>(&MeshRenderer::materials))
        .Field("parts", static_cast<std::vector<MeshPart> T::*>(&MeshRenderer::parts));
}
} // namespace

void RegisterRenderComponents()
{
    // Names are paired with values by hand, so a new enumerator needs its own entry in these
    // lists.
    RegisterEnum<MeshKind>({{"None", MeshKind::None},
                            {"Cube", MeshKind::Cube},
                            {"Sphere", MeshKind::Sphere},
                            {"Capsule", MeshKind::Capsule},
                            {"Cylinder", MeshKind::Cylinder},
                            {"Plane", MeshKind::Plane},
                            {"Cone", MeshKind::Cone}});
    RegisterEnum<TextureKind>({{"None", TextureKind::None},
                               {"Checker", TextureKind::Checker},
                               {"Stripes", TextureKind::Stripes},
                               {"Arrows", TextureKind::Arrows},
                               {"Dots", TextureKind::Dots}});
    RegisterEnum<LightType>({{"Directional", LightType::Directional}, {"Point", LightType::Point}});

    // Material goes in ahead of MeshPart, which has a material field.
    RegisterStruct<Material>()
        .Field("color", &Material::color)
        .Field("texture", &Material::texture)
        .Field("patternColor", &Material::patternColor)
        .Field("tiling", &Material::tiling)
        .Field("offset", &Material::offset)
        .Field("emission", &Material::emission);
    RegisterStruct<MeshPart>()
        .Field("mesh", &MeshPart::mesh)
        .Field("position", &MeshPart::position)
        .Field("rotation", &MeshPart::rotation)
        .Field("scale", &MeshPart::scale)
        .Field("material", &MeshPart::material);

    Registry& r = Registry::Instance();
    // The builder is held in a variable because MeshFields takes a non-const reference, which
    // cannot bind to the temporary Register returns; the components below chain straight from
    // theirs.
    auto mesh = r.Register<MeshRenderer>("MeshRenderer");
    MeshFields(mesh);
    auto blend = r.Register<BlendShapeRenderer>("BlendShapeRenderer");
    MeshFields(blend);
    // Only what this kind has beyond the shared mesh, materials and parts is listed.
    blend.Field("part", &BlendShapeRenderer::part)
        .Field("openPosition", &BlendShapeRenderer::openPosition)
        .Field("openRotation", &BlendShapeRenderer::openRotation);

    r.Register<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("width", &LineRenderer::width)
        .Field("color", &LineRenderer::color)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace);

    r.Register<Light>("Light")
        .Field("kind", &Light::kind)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("ambient", &Light::ambient);

    r.Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("blendTime", &Camera::blendTime);

    // Op registers a method where Field registers data. Activate needs no cast here, since its
    // name alone identifies the member.
    r.Register<VirtualCamera>("VirtualCamera")
        .Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("damping", &VirtualCamera::damping)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Op("Activate", &VirtualCamera::Activate);
}

} // namespace platform
