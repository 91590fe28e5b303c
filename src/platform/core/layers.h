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

private:
    static std::string _names[kCount];
};

} // namespace platform
