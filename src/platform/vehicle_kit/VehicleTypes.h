/*
 * Declares the vehicle kit's registration call; Registry is only forward-declared, sparing
 * includers its header.
 */
#pragma once
namespace engine {
class Registry;
}
namespace vehicle_kit {
void registerVehicleTypes(engine::Registry& reg);
}
