/*
 * Gives the marker component its empty start hook; registerGarageTypes registers the type.
 */
#include "garage/ApplyBikeUpgrades.h"

void ApplyBikeUpgrades::Start() {}
