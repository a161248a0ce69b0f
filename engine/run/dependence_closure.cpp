#include "engine/run/dependence_closure.h"

#include "engine/paths/ansi_text.h"

#include <algorithm>

namespace mendrake {

std::size_t DependenceClosure::Wait(std::vector<std::string> locations) {
    const std::size_t number = entries_.size();
    Entry& entry = entries_.emplace_back();
    entry.covered.assign(locations.size(), false);
    for (std::size_t target = 0; target < locations.size(); ++target) {
        // Waits for the key and every key above it; one gone already covers it now.
        std::string key = LocationIdentity(locations[target]);
        if (CoveredIdentity(key)) {
            entry.covered[target] = true;
            continue;
        }
        ++entry.uncovered;
        waiting_.try_emplace(std::move(key)).first->second.push_back({number, target});
    }
    entry.locations = std::move(locations);
    if (entry.uncovered == 0) {
        ready_.push_back(number);
    }
    return number;
}

bool DependenceClosure::Remove(const RegistryLocation& location) {
    return RemoveIdentity(location.Identity());
}

bool DependenceClosure::Remove(std::string_view location) {
    return RemoveIdentity(LocationIdentity(location));
}

bool DependenceClosure::RemoveIdentity(std::string key) {
    if (!removed_.insert(key).second) {
        return false;
    }
    // The key's own waiters, then those of the keys below it. Every identity that begins with
    // `key` follows it in order; those that go on with a backslash are below it (the byte after
    // `key` begins a character, so a backslash there is a separator, not a trail byte).
    // Entries made ready now come in the order they were added, as one list of waiters on the
    // key and every key below it would give them.
    const std::size_t firstReady = ready_.size();
    auto waiters = waiting_.lower_bound(key);
    while (waiters != waiting_.end() && waiters->first.starts_with(key)) {
        const std::string& waited = waiters->first;
        if (waited.size() != key.size() && waited[key.size()] != '\\') {
            ++waiters;
            continue;
        }
        for (const Waiter& waiter : waiters->second) {
            Entry& entry = entries_[waiter.entry];
            if (!entry.covered[waiter.location]) {
                entry.covered[waiter.location] = true;
                if (--entry.uncovered == 0) {
                    ready_.push_back(waiter.entry);
                }
            }
        }
        waiters = waiting_.erase(waiters);
    }
    std::sort(ready_.begin() + static_cast<std::ptrdiff_t>(firstReady), ready_.end());
    return true;
}

bool DependenceClosure::Covered(std::string_view location) const {
    return CoveredIdentity(LocationIdentity(location));
}

bool DependenceClosure::CoveredIdentity(const std::string& key) const {
    if (removed_.empty()) {
        return false;
    }
    // The key and each key above it. The backslashes are found from the front, as a
    // double-byte character may end in the byte of one; plain ASCII needs no such care.
    const bool ascii = std::all_of(key.begin(), key.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    auto next = [&](std::size_t from) {
        return ascii ? key.find('\\', from) : FindCharacter(key, "\\", from);
    };
    for (std::size_t cut = next(0); cut != std::string::npos; cut = next(cut + 1)) {
        if (cut != 0 && removed_.find(std::string_view(key.data(), cut)) != removed_.end()) {
            return true;
        }
    }
    return !key.empty() && removed_.find(key) != removed_.end();
}

std::vector<std::size_t> DependenceClosure::TakeReady() {
    std::vector<std::size_t> taken = std::move(ready_);
    ready_.clear();
    return taken;
}

const std::vector<std::string>& DependenceClosure::Locations(std::size_t entry) const {
    return entries_[entry].locations;
}

const std::string& DependenceClosure::FirstKept(std::size_t entry) const {
    const Entry& waiting = entries_[entry];
    for (std::size_t i = 0; i < waiting.locations.size(); ++i) {
        if (!waiting.covered[i]) {
            return waiting.locations[i];
        }
    }
    return waiting.locations.front();
}

} // namespace mendrake
