#pragma once
#include <cstdint>
#include <string>

// One tractor of the garage. The four stats are bar fills (0..1) for display only.
class VehicleItem {
 public:
  std::int32_t Id = 0;  // 1-based; Id - 1 picks the tractor model
  std::string Name;     // unique; stem of the saved lock key Name + "IsLocked"
  bool IsLocked = false;
  std::int32_t Price = 0;  // coins
  float Power = 0;
  float Suspension = 0;
  float Torque = 0;
  float Brakes = 0;

  VehicleItem() = default;
  VehicleItem(std::int32_t id, std::string name, bool isLocked, std::int32_t price, float power, float suspension,
              float torque, float brakes)
      : Id(id),
        Name(std::move(name)),
        IsLocked(isLocked),
        Price(price),
        Power(power),
        Suspension(suspension),
        Torque(torque),
        Brakes(brakes) {}
};
