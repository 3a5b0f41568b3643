/*
 * Turns a path into coefficient tables by giving the opened descriptor to a line source that owns
 * it, so it is closed even if loading throws.
 */
#include "run/coefficient_input.hpp"

#include <fcntl.h>

#include <cerrno>

#include "astro/coefficient_file.hpp"
#include "common/io_failure.hpp"
#include "run/fd_channels.hpp"

namespace insol {

CoefficientTables loadCoefficientFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IoFailure{Statement::open, Unit::coefficientFile, SystemError{errno}};
  FdLineSource file(fd, Unit::coefficientFile, true);
  return loadCoefficientTables(file);
}

}  // namespace insol
