#include "economy/register.h"

namespace economy
{

void RegisterComponents() {}

} // namespace economy
