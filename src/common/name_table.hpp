// The names of one of the library's vocabularies: a table of (value, name) pairs in their order,
// and the lookups every vocabulary makes of it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace insol {

template <typename Value, std::size_t size>
using NameTable = std::array<std::pair<Value, const char*>, size>;

/// The name of `value` in `table`, or `fallback` for a value the table lacks.
template <typename Value, std::size_t size>
const char* nameIn(const NameTable<Value, size>& table, Value value,
                   const char* fallback) noexcept {
  for (const auto& [known, name] : table) {
    if (known == value) return name;
  }
  return fallback;
}

/// The value called `name` in `table`, or nothing.
template <typename Value, std::size_t size>
std::optional<Value> valueNamed(const NameTable<Value, size>& table,
                                std::string_view name) noexcept {
  for (const auto& [value, known] : table) {
    if (name == known) return value;
  }
  return std::nullopt;
}

/// The names of `table`, in its order.
template <typename Value, std::size_t size>
std::vector<std::string_view> namesOf(const NameTable<Value, size>& table) {
  std::vector<std::string_view> names;
  for (const auto& entry : table)
    names.emplace_back(entry.second);
  return names;
}

}  // namespace insol
