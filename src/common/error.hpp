// The one error hierarchy of insol: every error the library and the programs throw derives from
// insol::Error, itself a std::runtime_error, so a caller can catch them all in one place.
#pragma once

#include <stdexcept>
#include <string>

namespace insol {

/// The base of every error of insol. what() is one line, in the words shown to the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A request that cannot be run as given: a bad option or argument, refused before anything is
/// written. Programs report it in one line and end with status 2.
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

}  // namespace insol
