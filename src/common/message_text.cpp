#include "common/message_text.hpp"

#include <cstdio>

namespace insol {
namespace {

// The length of the valid UTF-8 sequence that starts `text`, or 0.
std::size_t utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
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
  return length;
}

}  // namespace

std::string quotedForMessage(std::string_view text, std::size_t most) {
  std::string result = "'";
  const std::string_view shown = text.substr(0, most);
  for (std::size_t i = 0; i < shown.size();) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c >= 0x20 && c < 0x7F) {
      result.push_back(shown[i]);
      ++i;
      continue;
    }
    if (const std::size_t length = utf8Length(shown.substr(i))) {
      result.append(shown.substr(i, length));
      i += length;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    result.append(escaped);
    ++i;
  }
  result.push_back('\'');
  if (text.size() > most) result += "... (" + std::to_string(text.size()) + " bytes)";
  return result;
}

}  // namespace insol
