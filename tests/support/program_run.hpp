// Running the built insol as a user would: in a fresh directory, answers on standard input.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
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

/// What a run left: its standard output and error, its exit status (or 128 + the signal), and
/// the most memory it held.
struct ProgramResult {
  std::string console;
  std::string errors;
  int status = -1;
  long peakKilobytes = 0;  ///< the largest resident set, in kilobytes
};

/// How a command is run, beyond its arguments.
struct RunOptions {
  std::string input;         ///< standard input's text
  std::string outputPath;    ///< standard output goes there (a device or FIFO of the sandbox)
  std::string inputPath;     ///< standard input comes from there instead of `input`
  long fileSizeLimit = 0;    ///< files may not grow beyond this many bytes (0: no limit)
  long addressSpace = 0;     ///< the most virtual memory, in bytes (0: no limit)
  bool closeInput = false;   ///< standard input closed
  bool closeOutput = false;  ///< standard output closed
  int seconds = 60;          ///< a run that takes longer is killed
};

/// Runs `arguments` (the program's path first) in the sandbox's working directory as `options`
/// say. Standard output is captured unless it goes to `options.outputPath`.
inline ProgramResult runCommand(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                                const RunOptions& options) {
  const std::filesystem::path inputFile = options.inputPath.empty()
                                              ? sandbox.root() / "stdin"
                                              : std::filesystem::path(options.inputPath);
  const std::filesystem::path consoleFile = sandbox.root() / "stdout";
  const std::filesystem::path errorFile = sandbox.root() / "stderr";
  if (options.inputPath.empty()) {
    std::ofstream file(inputFile, std::ios::binary | std::ios::trunc);
    file << options.input;
  }
  const std::string output = options.outputPath.empty() ? consoleFile.string() : options.outputPath;
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(inputFile.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(sandbox.work().c_str()) != 0) ::_exit(120);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    for (const int fd : {in, out, err}) {
      if (fd > STDERR_FILENO) ::close(fd);
    }
    if (options.closeInput) ::close(STDIN_FILENO);
    if (options.closeOutput) ::close(STDOUT_FILENO);
    ::alarm(static_cast<unsigned>(options.seconds));
    if (options.fileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of ending the program
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpace > 0) {
      const rlimit limit{static_cast<rlim_t>(options.addressSpace),
                         static_cast<rlim_t>(options.addressSpace)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  ProgramResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peakKilobytes = usage.ru_maxrss;
  auto slurp = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  };
  if (options.outputPath.empty()) result.console = slurp(consoleFile);
  result.errors = slurp(errorFile);
  return result;
}

/// The same with standard input `input` (or the file `inputPath` when given), standard output to
/// `outputPath` when given, and files limited to `fileSizeLimit` bytes when given.
inline ProgramResult runCommand(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                                const std::string& input = "", const std::string& outputPath = "",
                                const std::string& inputPath = "", long fileSizeLimit = 0) {
  RunOptions options;
  options.input = input;
  options.outputPath = outputPath;
  options.inputPath = inputPath;
  options.fileSizeLimit = fileSizeLimit;
  return runCommand(sandbox, arguments, options);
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
