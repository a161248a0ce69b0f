// The closure of dependent findings: entries that wait on registry keys, and the keys reported
// (or made) gone. An entry is ready once each key it waits on, or a key above it, is gone.
//
// The one place this is worked out: the analysis drives it with the keys its findings delete
// (which candidates become findings), the fix with the keys it chose and then the keys it
// deleted (which dependent findings go). It reads nothing from the registry: the caller says
// which keys go.
#pragma once

#include "engine/registry/registry_location.h"
#include "engine/run/run_cache.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mendrake {

namespace detail {

// Identities of locations (RegistryLocation::Identity), looked up by parts of one without
// copies.
using LocationSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

} // namespace detail

class DependenceClosure {
  public:
    // Adds an entry waiting on `locations` (short names, as TItem::KeyText and DependsOn hold
    // them); gives its number, 0, 1, ... in the order entries are added. Ready at once when
    // every location is gone.
    std::size_t Wait(std::vector<std::string> locations);
    // The key at `location` goes; entries it completes become ready. False when it had gone
    // already.
    bool Remove(const RegistryLocation& location);
    bool Remove(std::string_view location);
    // Whether the key at `location`, or a key above it, has gone.
    bool Covered(std::string_view location) const;
    // The entries made ready since the last call, in the order they became ready.
    std::vector<std::size_t> TakeReady();
    // The locations entry `entry` waits on, as given.
    const std::vector<std::string>& Locations(std::size_t entry) const;
    // The first location of entry `entry` that has not gone (its first when all have).
    const std::string& FirstKept(std::size_t entry) const;

  private:
    bool RemoveIdentity(std::string key);
    // Whether the key of identity `key`, or a key above it, has gone.
    bool CoveredIdentity(const std::string& key) const;

    struct Entry {
        std::vector<std::string> locations;
        std::vector<bool> covered; // per location: it or a key above it has gone
        std::size_t uncovered = 0;
    };
    // One location of an entry, waiting for a key (itself or one above it).
    struct Waiter {
        std::size_t entry = 0;
        std::size_t location = 0;
    };
    detail::LocationSet removed_;
    // Each entry is looked at when a key it waits for goes, never on every pass: an analysis
    // notes thousands of references that never come to depend on anything removed. A deque of
    // entries would do as well; a vector keeps them together.
    std::vector<Entry> entries_;
    // The identity of a key -> the locations of entries that wait on that very key. Ordered, so
    // that the keys below a key that goes (its identity and a backslash, then more) are one
    // range after it: an entry is noted once, not at each level above its key.
    std::map<std::string, std::vector<Waiter>, std::less<>> waiting_;
    std::vector<std::size_t> ready_;
};

} // namespace mendrake
