#pragma once
// The page around the browser build (web/page.js): what the game tells it (a
// frame was drawn, the run started or ended, the store was written) and what
// it tells the game (the device's lean, the page hidden). Elsewhere these do
// nothing and nothing comes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace client {

// After each frame drawn: the page counts them and hides its loading bar at the first.
void pageFrameDrawn();
// The run is up and takes console commands; the run is over.
void pageRunStarted();
void pageRunEnded(int status);
// The store wrote its file: the page copies the saves folder to IndexedDB.
void pageStoreWritten();

// Asks the phone to vibrate for `ms` milliseconds (the browser's vibrate call,
// where the browser has one).
void pageVibrate(int ms);

// The device's lean across the screen in degrees (positive: right side down),
// once the page has had one from the device's orientation; nothing before.
std::optional<float> pageTilt();
void setPageTilt(float degrees);

// Whether the page is hidden (another tab, a phone held upright): the game
// pauses and its sound stops meanwhile.
bool pageHidden();
void setPageHidden(bool hidden);

// Whether the page shows something of its own at a point of the canvas
// (device pixels) that would take a finger's press there (web/host.js).
bool pageCoversPoint(float x, float y);

// What runs the page's console commands (`monsterArena.run(LINE)`): the
// window run sets it while it takes commands; empty: none.
using PageConsole = std::function<std::vector<std::string>(const std::string& line)>;
void setPageConsole(PageConsole console);

}  // namespace client
