#include "enemies/register.h"

#include "enemies/target_dummy.h"
#include "platform/core/registry.h"

namespace enemies
{

void RegisterComponents()
{
    using namespace game;
    platform::Registry::Instance()
        .Register<TargetDummy>("TargetDummy")
        .Field("_maxHealth", &TargetDummy::_maxHealth)
        .Field("_respawnTime", &TargetDummy::_respawnTime)
        .Field("_model", &TargetDummy::_model)
        .Field("_marker", &TargetDummy::_marker)
        .Op("Hit", &TargetDummy::Hit)
        .Op("StandUp", &TargetDummy::StandUp);
}

} // namespace enemies
