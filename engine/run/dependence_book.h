// What one analysis run knows of its dependent findings (engine/run/dependent_findings.h): the
// closure of the keys reported for deletion so far, and the candidates that are not findings
// yet. Held by the run; the scanners of one run are called one after another, never at once.
#pragma once

#include "engine/run/dependence_closure.h"
#include "engine/issue_model.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mendrake::detail {

// A key that may be left empty, looked at once enough keys below it go.
struct LaterCandidate {
    TItem finding;
    std::uint32_t subkeys = 0;
    std::function<bool(const std::string&)> describesOnly;
};

struct DependentCandidate {
    TItem finding;
    bool withoutSubkeys = false; // stands only while its key has no subkeys
    bool settled = false;        // appended, or passed over
    std::size_t entry = 0;       // its entry in the closure, once it waits there
    // A key noted for later whose subkeys may all be going: its place in the order of the
    // candidates is taken when that is known, its keys are read before the next round. Held
    // apart: few candidates are such keys, and a run notes candidates by the ten thousand.
    std::unique_ptr<LaterCandidate> due;
};

struct DependenceBook {
    // The keys reported for deletion, and what each candidate waits on.
    DependenceClosure closure;
    // In the order they were noted; a deque, as thousands are noted and none ever moves.
    std::deque<DependentCandidate> candidates;
    // The candidate of each entry of the closure.
    std::vector<std::size_t> candidateOfEntry;
    // Candidates whose key is to be read (`due`), in the order they became due.
    std::vector<std::size_t> due;
    std::unordered_map<std::string, LaterCandidate> later;       // by identity
    std::unordered_map<std::string, std::uint32_t> removedBelow; // direct subkeys reported
};

} // namespace mendrake::detail
