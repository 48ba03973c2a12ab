#pragma once
// Opening a link (web page, store page) through the operating system.
//
// The link is handed to the opener program as one argument of its own; no shell
// ever sees it, so nothing in a link can turn into a command. Every link that is
// accepted is reported to the observers first (the console prints "open URL").
// The real opener is off until the application switches it on, so tests and
// headless runs never start a program.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace eng {

// Opens `link`; false when it was refused (not a link, see isOpenableLink, or a
// scheme the game does not open) or the opener could not be started. Refusals
// and failures are error lines in the log.
bool openLink(const std::string& link);

// The schemes openLink passes on ("https", "appstore"), compared without letter
// case; every other scheme (file:, javascript:, smb:, ...) is refused. Empty
// until the game names the schemes of its own links.
void setOpenableLinkSchemes(std::vector<std::string> schemes);
const std::vector<std::string>& openableLinkSchemes();
// The scheme of a link in lower case ("" when it has none).
std::string linkScheme(const std::string& link);

// A link we hand to the opener: "scheme:rest" (the scheme a letter followed by
// letters, digits, '+', '-' or '.'), no control characters, at most 2048 bytes.
// This keeps file paths and option-like texts ("-x") away from the opener.
bool isOpenableLink(const std::string& link);

using OpenLinkObserver = std::function<void(const std::string& link)>;
int addOpenLinkObserver(OpenLinkObserver observer);
void removeOpenLinkObserver(int handle);

// Whether openLink starts the opener program (off by default).
void setSystemLinkOpenerEnabled(bool on);
bool systemLinkOpenerEnabled();
// The opener program, looked up on PATH (default "xdg-open").
void setLinkOpenerProgram(std::string program);
const std::string& linkOpenerProgram();

namespace detail {
// Starts `program` with the single argument `link` (posix_spawnp, no shell) and
// returns its process id, or -1 (errno kept) when it could not be started. The
// caller reaps the child.
pid_t spawnOpener(const std::string& program, const std::string& link);
}  // namespace detail

}  // namespace eng
