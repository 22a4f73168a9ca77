// Tables keyed by motion id, written as rows of a value and the motions that
// take it: "16-17 20-25 38" names motions 16, 17, 20 to 25 and 38. The rows
// are turned into a lookup array of one entry per id at compile time; an id
// named by two rows, a list that does not parse or an id past the array stops
// the build. Ids no row names keep the array's fallback value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace motion_ids {

template <typename T>
struct Row {
  T value;
  std::string_view motions;
};

// Calls `each(id)` for every id of a list; stops the build on a malformed list.
template <typename F>
constexpr void for_each_id(std::string_view list, F&& each) {
  std::size_t i = 0;
  auto number = [&]() -> int {
    if (i >= list.size() || list[i] < '0' || list[i] > '9') throw "a motion list holds a malformed number";
    int n = 0;
    while (i < list.size() && list[i] >= '0' && list[i] <= '9') n = n * 10 + (list[i++] - '0');
    return n;
  };
  while (i < list.size()) {
    if (list[i] == ' ') {
      ++i;
      continue;
    }
    const int first = number();
    int last = first;
    if (i < list.size() && list[i] == '-') {
      ++i;
      last = number();
    }
    if (last < first) throw "a motion span runs backwards";
    for (int id = first; id <= last; ++id) each(id);
  }
}

// The lookup array of N ids: each row's value at the ids it names, `fallback`
// elsewhere.
template <std::size_t N, typename T, std::size_t R>
constexpr std::array<T, N> lookup(const Row<T> (&rows)[R], T fallback) {
  std::array<T, N> out{};
  std::array<bool, N> named{};
  for (std::size_t id = 0; id < N; ++id) out[id] = fallback;
  for (const Row<T>& row : rows)
    for_each_id(row.motions, [&](int id) {
      if (id < 0 || static_cast<std::size_t>(id) >= N) throw "a motion id lies past the table";
      if (named[static_cast<std::size_t>(id)]) throw "a motion is named by two rows";
      named[static_cast<std::size_t>(id)] = true;
      out[static_cast<std::size_t>(id)] = row.value;
    });
  return out;
}

}  // namespace motion_ids
