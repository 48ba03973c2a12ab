#pragma once
// The few choices of the UI's look that content makes (the client's skin does
// the rest by kind and state): the display face for titles, the colours of
// buttons by what they do, and the sprites the skin knows.
#include "engine/ui/graphic.h"

namespace content::skin {

inline constexpr const char* kDisplayFont = "BebasNeue-Bold";  // fonts-bebas-neue, OFL

inline const eng::ui::Color kGo = eng::ui::rgba255(76, 182, 62);       // play, select, next
inline const eng::ui::Color kBuy = eng::ui::rgba255(240, 180, 30);     // spending coins
inline const eng::ui::Color kBack = eng::ui::rgba255(84, 98, 128);     // back, close, no
inline const eng::ui::Color kDanger = eng::ui::rgba255(208, 58, 48);   // exit, quit
inline const eng::ui::Color kPlain = eng::ui::rgba255(236, 132, 30);   // everything else
inline const eng::ui::Color kGold = eng::ui::rgba255(250, 210, 60);

// Sprites the client's skin draws.
inline constexpr const char* kPanel = "panel";        // a rounded window
inline constexpr const char* kBackdrop = "backdrop";  // a full-screen menu background
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kGear = "gear";
inline constexpr const char* kPlay = "play";

}  // namespace content::skin
