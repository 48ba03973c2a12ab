#pragma once
// Runs a program the way a user would (no shell), for tests of the game binary.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Starts args[0] with the rest as its arguments, standard input from /dev/null,
// standard output and error into the named files ("" discards them); waits for
// it and returns its exit status, or -1 when it did not exit normally.
int runProgram(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile);
// The same without waiting: the started process's id, or -1 when it could not
// start. Standard input comes from `inFile` when one is named (a FIFO the test writes).
int startProgram(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                 const std::string& inFile = "");
// Waits for a process startProgram started: as runProgram's status.
int waitProgram(int pid);
// The same for at most `seconds`; a process still running then is killed (SIGKILL) and -1 returned.
int waitProgramFor(int pid, double seconds);

// The whole file as bytes ("" when it cannot be read).
std::string readFile(const std::filesystem::path& p);

}  // namespace testing_support
