/*
 * Keeps two process-wide tables of 32 entries, one holding layer names and one holding a row of
 * collision bits per layer, and turns names into indices or masks.
 */
#include "platform/core/layers.h"

namespace platform
{

std::string Layers::_names[Layers::kCount] = {"Default"};
// Spelled out because static storage would otherwise start at zero, and then no pair would meet.
uint32_t Layers::_collisions[Layers::kCount] = {
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
};

int Layers::Index(std::string_view name)
{
    for (int i = 0; i < kCount; ++i)
    {
        // Empty entries are unnamed layers, so an empty name gives -1; with duplicate names the
        // lowest index wins.
        if (!_names[i].empty() && _names[i] == name)
        {
            return i;
        }
    }
    return -1;
}

const std::string& Layers::Name(int index)
{
    static const std::string empty;
    return index >= 0 && index < kCount ? _names[index] : empty;
}

void Layers::SetName(int index, std::string name)
{
    if (index >= 0 && index < kCount)
    {
        _names[index] = std::move(name);
    }
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names)
{
    uint32_t mask = 0;
    for (std::string_view n : names)
    {
        const int i = Index(n);
        if (i >= 0)
        {
            mask |= 1u << i;
        }
    }
    return mask;
}

void Layers::SetCollision(int a, int b, bool collide)
{
    if (static_cast<unsigned>(a) >= 32u || static_cast<unsigned>(b) >= 32u)
    {
        return;
    }
    if (collide)
    {
        // Both rows change together to keep the matrix symmetric: for layers 3 and 5, row 3 gets
        // bit 5 and row 5 gets bit 3.
        _collisions[a] |= 1u << b;
        _collisions[b] |= 1u << a;
    }
    else
    {
        _collisions[a] &= ~(1u << b);
        _collisions[b] &= ~(1u << a);
    }
}

uint32_t Layers::CollisionMask(int layer) { return static_cast<unsigned>(layer) < 32u ? _collisions[layer] : 0u; }

void Layers::ResetCollisions()
{
    for (uint32_t& m : _collisions)
    {
        m = ~0u;
    }
}

} // namespace platform
