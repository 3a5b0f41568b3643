// Text from files, as error messages show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace insol {

/// `text` as valid UTF-8: bytes that are neither printable ASCII, a tab, nor part of valid UTF-8
/// (other control characters, NUL, Latin-1) written as \xNN. For texts taken from files into
/// messages and attributes (a table's first comment, a coefficient file's title).
std::string validText(std::string_view text);

/// `text` in quotes for a message, as validText writes it, so that every message is valid UTF-8
/// whole; and, when longer than `most` bytes, its start followed by "..." and its length.
std::string quotedForMessage(std::string_view text, std::size_t most = 40);

}  // namespace insol
