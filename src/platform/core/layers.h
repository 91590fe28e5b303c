#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

/// The 32 named physics layers. Layer 0 is "Default"; the build list names the others.
class Layers
{
public:
    static constexpr int kCount = 32;
    /// The index of a named layer, or -1.
    static int Index(std::string_view name);
    static const std::string& Name(int index);
    static void SetName(int index, std::string name);
    /// The mask of the named layers (unknown names are ignored).
    static uint32_t Mask(std::initializer_list<std::string_view> names);

    /// The project's layer matrix, which every collision world starts from when it is made: whether colliders on
    /// layers a and b meet in contacts and block movers. Every pair meets until told otherwise; an index outside
    /// 0..31 is ignored.
    static void SetCollision(int a, int b, bool collide);
    /// The layers that layer `layer` meets in the project's matrix (0 outside 0..31).
    static uint32_t CollisionMask(int layer);
    /// Every pair of layers meets again (a build list read afresh starts from here).
    static void ResetCollisions();

private:
    static std::string _names[kCount];
    static uint32_t _collisions[kCount];
};

/// A set of layers chosen by a designer, read from a file as a layer name, a list of names, or a raw bit mask.
struct LayerMask
{
    uint32_t value = 0;

    /// True when `layer` (0..31) is in the set.
    bool Contains(int layer) const { return static_cast<unsigned>(layer) < 32u && (value & (1u << layer)) != 0; }
};

} // namespace platform
