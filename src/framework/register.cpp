#include "framework/register.h"

namespace framework
{

void RegisterComponents() {}

} // namespace framework
