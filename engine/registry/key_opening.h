// Opening a registry key by its location: the one place that knows how a path too long for one
// call of the registry functions is opened.
#pragma once

#include "engine/registry/registry_location.h"
#include "platform/owned.h"
#include "platform/platform.h"

#include <cstdint>

namespace mendrake {

struct KeyOpening {
    platform::OwnedKey key; // empty when it failed
    // kSuccess, or the answer of the call that failed (kFileNotFound, kAccessDenied ...).
    long status = platform::kSuccess;
    std::uint32_t calls = 0; // how many open or create calls it took
    bool Opened() const { return status == platform::kSuccess; }
};

// Opens the key at `location` with `access`; never creates one. A location of the 32-bit view
// names its key by the path a 64-bit program sees, so it needs no view flag.
KeyOpening OpenKey(const RegistryLocation& location, std::uint32_t access);
// Opens the key at `location` with full access, creating it and every missing level above it.
KeyOpening CreateKey(const RegistryLocation& location);

} // namespace mendrake
