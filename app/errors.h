#pragma once
// What stops an automation run: a bad command, or a run that cannot start.
#include <stdexcept>
#include <string>

namespace app {

// A malformed command, or an unknown PATH or TYPE.
class ConsoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An `expect` whose query answered otherwise: the run ends with exit status 3.
class ExpectFailed : public ConsoleError {
 public:
  ExpectFailed(const std::string& query, const std::string& wanted, const std::string& got)
      : ConsoleError("expected " + wanted + ", got " + got), query_(query), wanted_(wanted), got_(got) {}
  const std::string& query() const { return query_; }
  const std::string& wanted() const { return wanted_; }
  const std::string& got() const { return got_; }

 private:
  std::string query_, wanted_, got_;
};
inline constexpr int kExpectFailedStatus = 3;

// The run cannot start: a damaged content table, an unknown start scene.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace app
