// Running the built insol as a user would: in a fresh directory, answers on standard input.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/sandbox.hpp"

namespace insol::testing {

/// What a run left: its standard output and error, and its exit status (or 128 + the signal).
struct ProgramResult {
  std::string console;
  std::string errors;
  int status = -1;
};

/// Runs `arguments` (the program's path first) in the sandbox's working directory with `input`
/// on standard input (or the file `inputPath` when given). Standard output goes to `outputPath`
/// when given (for example /dev/full), to a captured file otherwise. With `fileSizeLimit`, files
/// the program writes may not grow beyond that many bytes. A run that takes more than a minute
/// is killed.
inline ProgramResult runCommand(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                                const std::string& input = "", const std::string& outputPath = "",
                                const std::string& inputPath = "", long fileSizeLimit = 0) {
  const std::filesystem::path inputFile =
      inputPath.empty() ? sandbox.root() / "stdin" : std::filesystem::path(inputPath);
  const std::filesystem::path consoleFile = sandbox.root() / "stdout";
  const std::filesystem::path errorFile = sandbox.root() / "stderr";
  if (inputPath.empty()) {
    std::ofstream file(inputFile, std::ios::binary | std::ios::trunc);
    file << input;
  }
  const std::string output = outputPath.empty() ? consoleFile.string() : outputPath;
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(inputFile.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(sandbox.work().c_str()) != 0) ::_exit(120);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::alarm(60);
    if (fileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of ending the program
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto slurp = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  };
  if (outputPath.empty()) result.console = slurp(consoleFile);
  result.errors = slurp(errorFile);
  return result;
}

#ifdef INSOL_EXECUTABLE
/// Runs the interactive program as a user does: no arguments, `input` as the typed answers.
inline ProgramResult runProgram(const Sandbox& sandbox, const std::string& input,
                                const std::string& outputPath = "",
                                const std::string& inputPath = "") {
  return runCommand(sandbox, {INSOL_EXECUTABLE}, input, outputPath, inputPath);
}
#endif

}  // namespace insol::testing
