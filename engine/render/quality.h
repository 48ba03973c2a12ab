#pragma once
// The graphics quality a player picks in the settings panel. Phones and browsers
// differ a lot in fill rate, so the renderer sizes its shadows, particles, crowd
// and resolution by this one saved key; "auto" measures the first seconds.
namespace eng {

inline constexpr const char* kQualityKey = "Quality";  // 0 auto, 1 low, 2 medium, 3 high

enum class Quality : int { Auto = 0, Low = 1, Medium = 2, High = 3 };

}  // namespace eng
