/*
 * Registers the framework's components, then exits with 0.
 */
#include "framework/register.h"

int main()
{
    framework::RegisterComponents();
    return 0;
}
