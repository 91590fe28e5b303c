#include "framework/register.h"

#include "framework/ex_time_manager.h"
#include "framework/scene_loader.h"
#include "platform/registry.h"

namespace framework
{

void RegisterComponents()
{
    platform::Registry& r = platform::Registry::Instance();
    r.Register<game::EX_TimeManager>("EX_TimeManager");
    r.Register<game::SceneLoader>("SceneLoader");
}

} // namespace framework
