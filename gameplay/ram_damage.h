#pragma once
// What a ram does to both trucks, from their speeds and the opponent's side
// that was struck. The gates (cool-down, open contact, the "Enemy" tag) are the
// player's CollisionManager's business; this is only the table.
#include <optional>
#include <string_view>

namespace gameplay {

inline constexpr float kRamSpeed = 6.0f;      // one truck must be strictly faster to hurt anybody
inline constexpr float kRamCoolDown = 3.0f;   // seconds before the next ram can hurt
inline constexpr float kFasterTruckLoss = 10.0f;  // what the faster truck loses

// Side value of an opponent collider by its exact name: Front 50, Back 40,
// Left 30, Right 20; none for any other name (case counts).
std::optional<float> sideValue(std::string_view colliderName);

struct RamDamage {
  float playerLoss = 0.f;
  float opponentLoss = 0.f;
};

// None when neither truck is strictly faster than kRamSpeed or the struck
// collider is not one of the four sides. The player is "faster" only when
// strictly faster; equal speeds count as the opponent's ram.
std::optional<RamDamage> ramDamage(float playerSpeed, float opponentSpeed, std::string_view struckCollider,
                                   float collisionRate);

}  // namespace gameplay
