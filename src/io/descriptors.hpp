// The operating system's file descriptors: writing all of a buffer, and the standard three.
#pragma once

#include <cstddef>

namespace insol::io {

/// Writes all `size` bytes of `data` to `fd`, going on after partial writes and interruptions.
/// Returns 0, or the system's error code of the write that failed; `written`, when given, is set
/// to the bytes that were written.
int writeAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr) noexcept;

/// Reads up to `size` bytes from `fd` into `data`, going on after interruptions. Returns the bytes
/// read (0 at the end of the input), or minus the system's error code.
long readSome(int fd, char* data, std::size_t size) noexcept;

/// Gives each closed standard descriptor (0, 1 or 2) a stand-in that refuses reading or writing
/// with EBADF, as the closed descriptor would. No file opened later, by the program or by a
/// library, can then take a standard descriptor's number and receive the console's text. Call it
/// first in main.
void reserveStandardDescriptors() noexcept;

}  // namespace insol::io
