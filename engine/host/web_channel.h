#pragma once
// The channel to the page's host in the browser build: the JavaScript host of
// web/host.js, which shows adverts, toasts and dialogs as page overlays (or
// hands adverts to a portal's SDK). Calls go to `monsterArenaHost.call(method,
// args)`; once a frame the page host's clock moves on and the reports that fell
// due come back, each a message to "SDKManager" through the inbox (inbox.h).
#include <memory>

#include "engine/host/host_channel.h"

namespace eng {
class Engine;
}

namespace eng::host {

// Whether this build talks to a page (the browser build).
bool webChannelBuilt();

// The page's host, reporting to `e` at the end of each of its frames; null
// where there is no page.
std::unique_ptr<HostChannel> makeWebChannel(Engine& e);

}  // namespace eng::host
