#pragma once

namespace platform
{

/// Registers the collision components (BoxCollider, SphereCollider, CapsuleCollider, RigidBody,
/// CharacterController) with the registry so that scene files can name them. Call once at start.
void RegisterPhysicsComponents();

} // namespace platform
