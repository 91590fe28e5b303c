/*
 * Drives the mining beam. Active records the target, picks the effect for its ore type and
 * switches the line renderer on; from then on OnFrame casts a ray each frame and puts the beam's
 * end and the effects there, until Deactive, which also answers the depletion event, switches it
 * all off. The line renderer's enabled flag is the only on/off state, read by both IsOn and
 * OnFrame, so without a line renderer the laser never counts as on.
 */
#include "player/laser_controller.h"

#include "framework/event_manager.h"
#include "framework/targets.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles.h"

namespace game
{

namespace
{

// The beam's own effects play where they stand, not through the particle manager: they are traced here alike.
void PlayEffect(platform::ParticleSystem* p)
{
    if (p)
    {
        p->Play();
        const platform::Vec3 at = p->Xform().Position();
        p->GetWorld().GetTrace().Effect(p->Object().Name(), at.x, at.y, at.z);
    }
}

void StopEffect(platform::ParticleSystem* p)
{
    if (p)
    {
        p->Stop();
    }
}

} // namespace

void LaserController::OnCreated()
{
    if (platform::LineRenderer* beam = _beam.Get())
    {
        beam->SetEnabled(false);
    }
    // The ray meets only colliders on this layer, so anything else standing between the muzzle and
    // the deposit does not stop the beam.
    _oreMask = platform::Layers::Mask({"Ore"});
}

// The handler takes no argument, so the beam goes out on the event whichever deposit raised it.
// The subscription lasts only while the component is enabled.
void LaserController::OnEnabled() { EventManager::OnOreDepositDepleted.Subscribe(this, &LaserController::Deactive); }

void LaserController::OnDisabled() { EventManager::OnOreDepositDepleted.Unsubscribe(this, &LaserController::Deactive); }

bool LaserController::IsOn() const
{
    const platform::LineRenderer* beam = _beam.Get();
    return beam && beam->Enabled();
}

platform::ParticleSystem* LaserController::OreParticle() const { return _oreParticle.Get(); }

platform::Vec3 LaserController::MuzzlePosition() const
{
    const platform::GameObject* m = _muzzlePoint.Get();
    return m ? m->Xform().Position() : Xform().Position();
}

platform::Vec3 LaserController::MuzzleForward() const
{
    const platform::GameObject* m = _muzzlePoint.Get();
    return m ? m->Xform().Forward() : Xform().Forward();
}

void LaserController::Active(platform::GameObject& ore)
{
    _ore = ore.Ref();
    // Cleared first, so an object without an ore source, or with a type outside the list, does not
    // inherit the effect of the previous target. With three effects, types 0 to 2 pick one and
    // type 3 picks none.
    _oreParticle = {};
    if (const IOreSource* source = ore.GetComponent<IOreSource>())
    {
        const auto type = static_cast<size_t>(source->oreType());
        if (type < _oreParticles.size())
        {
            _oreParticle = _oreParticles[type];
        }
    }
    if (platform::LineRenderer* beam = _beam.Get())
    {
        beam->SetEnabled(true);
    }
    PlayEffect(_oreParticle.Get());
    PlayEffect(_muzzleParticle.Get());
    PlayEffect(_hitParticle.Get());
}

void LaserController::Deactive()
{
    const platform::Vec3 muzzle = MuzzlePosition();
    if (platform::LineRenderer* beam = _beam.Get())
    {
        beam->SetEnabled(false);
        // Both ends are drawn back to the muzzle, so that when the beam is next enabled it has no
        // length until OnFrame places it, instead of flashing along its old line.
        beam->SetPosition(0, muzzle);
        beam->SetPosition(1, muzzle);
    }
    _ore = {};
    StopEffect(_oreParticle.Get());
    StopEffect(_muzzleParticle.Get());
    StopEffect(_hitParticle.Get());
}

void LaserController::OnFrame()
{
    platform::LineRenderer* beam = _beam.Get();
    if (!beam || !beam->Enabled())
    {
        return;
    }
    const platform::Vec3 muzzle = MuzzlePosition();
    // Used when the target is gone while the beam is still on: the ray then follows this object's
    // own facing.
    platform::Vec3 direction = Xform().Forward();
    if (const platform::GameObject* ore = _ore.Get())
    {
        // Towards the deposit's vertical axis and slightly down, whatever the heights.
        const platform::Vec3 at = ore->Xform().Position();
        // With the muzzle at (0, 1, 0) and the deposit at (3, 5, 4) the direction is (3,
        // kBeamDrop, 4); the deposit's height of 5 plays no part. The vertical part is fixed while
        // the horizontal part grows with distance, so a farther deposit gets a flatter beam.
        direction = platform::Vec3(at.x - muzzle.x, kBeamDrop, at.z - muzzle.z);
    }
    platform::RaycastHit hit;
    const bool met = platform::CollisionWorld::Of(GetWorld()).Raycast(muzzle, direction, _maxLength, _oreMask, hit);
    // On a miss the beam is drawn along the muzzle's facing at full length, not along the ray that
    // was cast.
    const platform::Vec3 end = met ? hit.point : muzzle + MuzzleForward() * _maxLength;
    beam->SetPosition(0, muzzle);
    beam->SetPosition(1, end);
    // The ore and hit effects follow the beam's end each frame, as it shifts when the player or
    // the muzzle moves.
    if (platform::ParticleSystem* p = _oreParticle.Get())
    {
        p->Xform().SetPosition(end);
    }
    if (platform::ParticleSystem* p = _hitParticle.Get())
    {
        p->Xform().SetPosition(end);
    }
}

} // namespace game
