#pragma once

#include "framework/ui_manager.h"

#include <string_view>

namespace game
{

/// The game's UI shell. Its four button operations keep the shell's own behaviour.
class EX_UIManager : public UIManager<EX_UIManager>
{
public:
    static constexpr std::string_view kTypeName = "EX_UIManager";
};

} // namespace game
