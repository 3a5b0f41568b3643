// The errors of the programs beyond the library's: a command line refused, an output that could
// not be written. Both are insol::Error, as the library's own.
#pragma once

#include <string>

#include "insol/error.hpp"

namespace insol {

/// A command line that cannot be run as given: a bad option or argument, refused before anything
/// is written. The tools report it in one line and end with status 2.
class UsageError : public Error {
 public:
  UsageError(std::string subject, std::string reason)
      : Error(subject + ": " + reason), subject_(std::move(subject)), reason_(std::move(reason)) {}

  /// The option or argument at fault, as the user wrote it (for example "--epochs").
  const std::string& subject() const { return subject_; }
  /// What was expected of it.
  const std::string& reason() const { return reason_; }

 private:
  std::string subject_;
  std::string reason_;
};

/// An output that could not be written. what() is "cannot write PATH: REASON".
class OutputError : public Error {
 public:
  OutputError(std::string path, std::string reason)
      : Error("cannot write " + path + ": " + reason),
        path_(std::move(path)),
        reason_(std::move(reason)) {}

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

}  // namespace insol
