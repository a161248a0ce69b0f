#include "engine/run/dependence_closure.h"

#include "engine/paths/ansi_text.h"

namespace mendrake {

namespace {

// Calls `visit` with `key` and each key above it ("A\\B\\C", "A\\B", "A"). The backslashes are
// found in one pass from the front, as a double-byte character may end in the byte of one.
template <typename Visit> void ForEachLevel(const std::string& key, Visit&& visit) {
    std::vector<std::size_t> ends;
    for (std::size_t cut = FindCharacter(key, "\\"); cut != std::string::npos;
         cut = FindCharacter(key, "\\", cut + 1)) {
        if (cut != 0) {
            ends.push_back(cut);
        }
    }
    if (!key.empty()) {
        visit(std::string_view(key));
    }
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        visit(std::string_view(key.data(), *end));
    }
}

} // namespace

std::size_t DependenceClosure::Wait(std::vector<std::string> locations) {
    const std::size_t number = entries_.size();
    Entry& entry = entries_.emplace_back();
    entry.covered.assign(locations.size(), false);
    for (std::size_t target = 0; target < locations.size(); ++target) {
        // Waits for the key and every key above it; one gone already covers it now.
        const std::string key = LocationIdentity(locations[target]);
        if (CoveredIdentity(key)) {
            entry.covered[target] = true;
            continue;
        }
        ++entry.uncovered;
        ForEachLevel(key, [&](std::string_view level) {
            auto waiters = waiting_.find(level);
            if (waiters == waiting_.end()) {
                waiters = waiting_.emplace(std::string(level), std::vector<Waiter>{}).first;
            }
            waiters->second.push_back({number, target});
        });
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
    if (auto waiters = waiting_.find(key); waiters != waiting_.end()) {
        for (const Waiter& waiter : waiters->second) {
            Entry& entry = entries_[waiter.entry];
            if (!entry.covered[waiter.location]) {
                entry.covered[waiter.location] = true;
                if (--entry.uncovered == 0) {
                    ready_.push_back(waiter.entry);
                }
            }
        }
        waiting_.erase(waiters);
    }
    return true;
}

bool DependenceClosure::Covered(std::string_view location) const {
    return CoveredIdentity(LocationIdentity(location));
}

bool DependenceClosure::CoveredIdentity(const std::string& key) const {
    bool covered = false;
    ForEachLevel(key, [&](std::string_view level) {
        covered = covered || removed_.find(level) != removed_.end();
    });
    return covered;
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
