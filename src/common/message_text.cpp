/*
 * Makes bytes of unknown encoding fit to stand in a message. validText walks the text once,
 * copying printable ASCII, tabs and whole UTF-8 sequences and escaping other bytes one at a time.
 * quotedForMessage cuts before it converts, so a character split by the cut comes out as escapes,
 * not as broken UTF-8.
 */
#include "common/message_text.hpp"

#include <cstdio>

namespace insol {
namespace {

// The length of the valid UTF-8 sequence that starts `text`, or 0.
std::size_t utf8Length(std::string_view text) {
  // Reads the first byte unchecked, so `text` must not be empty; the loop in validText ensures
  // that.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  // Leads C0 and C1 are left out because they could only encode ASCII in overlong form.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, no surrogates, nothing beyond U+10FFFF.
  const auto second = static_cast<unsigned char>(text[1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string validText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t') {
      result.push_back(text[i]);
      ++i;
      continue;
    }
    if (const std::size_t length = utf8Length(text.substr(i))) {
      result.append(text.substr(i, length));
      i += length;
      continue;
    }
    // An escape takes four characters and the terminator, so eight bytes suffice.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    result.append(escaped);
    // Only one byte is skipped, so the next can still start a valid sequence: E9 61 becomes \xE9a.
    ++i;
  }
  return result;
}

std::string quotedForMessage(std::string_view text, std::size_t most) {
  std::string result = "'" + validText(text.substr(0, most)) + "'";
  if (text.size() > most) result += "... (" + std::to_string(text.size()) + " bytes)";
  return result;
}

}  // namespace insol
