/*
 * Works out what a ram costs each truck from speeds and struck side.
 */
#include "gameplay/ram_damage.h"

namespace gameplay {

std::optional<float> sideValue(std::string_view name) {
  if (name == "Front") return 50.f;
  if (name == "Back") return 40.f;
  if (name == "Left") return 30.f;
  if (name == "Right") return 20.f;
  return std::nullopt;
}

std::optional<RamDamage> ramDamage(float p, float o, std::string_view struck, float rate) {
  if (!(p > kRamSpeed) && !(o > kRamSpeed)) return std::nullopt;
  auto s = sideValue(struck);
  if (!s) return std::nullopt;
  // At 8 against 5 on "Left" with rate 2, the player loses 10 and the opponent 60.
  if (p > o) return RamDamage{kFasterTruckLoss, rate * *s};
  return RamDamage{*s, rate * kFasterTruckLoss};
}

}  // namespace gameplay
