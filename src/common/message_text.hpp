// Text from files, as error messages show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace insol {

/// `text` in quotes for a message: bytes that are not printable ASCII or part of valid UTF-8
/// (control characters, NUL, Latin-1) written as \xNN, so that every message is valid UTF-8
/// whole; and, when longer than `most` bytes, its start followed by "..." and its length.
std::string quotedForMessage(std::string_view text, std::size_t most = 40);

}  // namespace insol
