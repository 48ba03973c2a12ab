/*
 * Checks the form of a link, then its scheme against the game's list, tells the observers, and
 * only then, with the system opener switched on, starts a program with it or, in a browser build,
 * has the page open a tab. The schemes, observers, opener name and switch are process-wide and
 * have no lock, so calls that touch them belong on one thread. The scheme list starts empty, so
 * openLink refuses every link until setOpenableLinkSchemes has run.
 */
#include "engine/host/open_link.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "engine/core/log.h"

extern char** environ;

namespace eng {

namespace {
// Built on first use, so code that runs before main may already register. The map is ordered by
// handle and handles count up, so observers are called in the order they were added.
std::map<int, OpenLinkObserver>& observers() {
  static std::map<int, OpenLinkObserver> m;
  return m;
}
int g_nextObserver = 1;
bool g_systemOpener = false;
std::vector<std::string>& schemes() {
  static std::vector<std::string> s;
  return s;
}
std::string& program() {
  static std::string p = "xdg-open";
  return p;
}

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}
}  // namespace

// Looks at form only; whether the scheme is wanted is decided in openLink.
bool isOpenableLink(const std::string& link) {
  if (link.empty() || link.size() > 2048) return false;
  const char first = link[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  size_t colon = link.find(':');
  // Something must follow the colon: "https:" has its colon at 5 and a size of 6, so it is
  // refused.
  if (colon == std::string::npos || colon + 1 >= link.size()) return false;
  for (size_t i = 1; i < colon; ++i)
    if (!isSchemeChar(link[i])) return false;
  // Read as unsigned so that the bytes of UTF-8 text, 0x80 and up, do not turn negative and fail
  // the test against 0x20.
  for (unsigned char c : link)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string linkScheme(const std::string& link) {
  size_t colon = link.find(':');
  if (colon == std::string::npos) return {};
  std::string s = link.substr(0, colon);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

void setOpenableLinkSchemes(std::vector<std::string> list) {
  // The added colon lets linkScheme do the lower-casing: "HTTPS" goes in as "HTTPS:" and comes out
  // as "https". An entry that already ends in a colon gives the same, since the first colon ends
  // the scheme.
  for (auto& s : list) s = linkScheme(s + ":");
  schemes() = std::move(list);
}
const std::vector<std::string>& openableLinkSchemes() { return schemes(); }

namespace detail {
pid_t spawnOpener(const std::string& prog, const std::string& link) {
  // Copies, because argv takes writable char pointers; the null pointer after them ends the list.
  std::string arg0 = prog;
  std::string arg1 = link;
  std::vector<char*> argv = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    // posix_spawnp returns its error instead of setting errno, so it is put there for the caller's
    // message.
    errno = rc;
    return -1;
  }
  return pid;
}
}  // namespace detail

bool openLink(const std::string& link) {
  if (!isOpenableLink(link)) {
    log::error("open link refused, not a link: " + link.substr(0, 200));
    return false;
  }
  // The opener would hand a file: or smb: link to whatever handles it; only the
  // kinds of link the game itself ships go out.
  const std::string scheme = linkScheme(link);
  if (std::find(schemes().begin(), schemes().end(), scheme) == schemes().end()) {
    log::error("open link refused, the game opens no \"" + scheme + ":\" links: " + link.substr(0, 200));
    return false;
  }
  // A copy, so that an observer may add or remove observers while it is being called.
  auto obs = observers();
  for (auto& [h, fn] : obs) fn(link);
  // A link that was accepted and reported counts as opened even when nothing is started.
  if (!g_systemOpener) return true;
#ifdef __EMSCRIPTEN__
  // In a browser the page opens it, in a new tab that cannot reach back into the game.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, link.c_str());
  return true;
#endif
  pid_t pid = detail::spawnOpener(program(), link);
  if (pid < 0) {
    log::error("open link failed: could not start " + program() + ": " + std::strerror(errno));
    return false;
  }
  // The opener hands the link to the desktop and exits; reap it off the main thread.
  std::thread([pid] {
    // Waits again only when a signal cut the wait short. The exit status is not looked at, so true
    // from openLink means the opener started, not that the link was shown.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

int addOpenLinkObserver(OpenLinkObserver o) {
  int h = g_nextObserver++;
  observers()[h] = std::move(o);
  return h;
}
void removeOpenLinkObserver(int h) { observers().erase(h); }

void setSystemLinkOpenerEnabled(bool on) { g_systemOpener = on; }
bool systemLinkOpenerEnabled() { return g_systemOpener; }
void setLinkOpenerProgram(std::string p) { program() = std::move(p); }
const std::string& linkOpenerProgram() { return program(); }

}  // namespace eng
