// What one analysis run remembers of the machine: the existence of each path it tested, the
// answer of each volume, and the subkey listing of each registry root, which three scanners
// walk in turn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mendrake::detail {

// Hashes text of any string type alike, so that a look-up by a view or a part of a string
// needs no copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

template <typename T> using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

struct RunMemory {
    TextMap<std::uint32_t> attributes; // exact path text -> attributes
    TextMap<bool> patterns;            // wildcard searches -> file found
    std::unordered_map<std::uint32_t, std::vector<std::string>> rootListings; // root -> subkeys
    TextMap<bool> volumes; // upper-cased volume root -> it answers
    // Complete subkey listings that several checks walk, by the listed key's identity.
    TextMap<std::vector<std::string>> keptListings;
    // Paths as a 32-bit program's file system sees them (PathSeenBy), by the path as written:
    // the 32-bit classes name a few DLLs thousands of times.
    TextMap<std::string> seenBy32Bit;
};

} // namespace mendrake::detail
