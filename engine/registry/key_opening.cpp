#include "engine/registry/key_opening.h"

#include "engine/paths/ansi_text.h"

#include <algorithm>

#include <string_view>

namespace mendrake {

namespace {

using platform::Hkey;

// One key name is at most 255 characters; a longer path may be too long for one call.
constexpr std::size_t kLongestKeyName = 255;

// Opens `location` with `step` (an open or a create of a path below a parent key) in one call.
// A key deeper than the ANSI functions can name in one path (Wine converts the path through a
// buffer of MAX_PATH characters and refuses a longer one) still exists: it is reached one name
// at a time from the root. Names are cut at backslashes that are characters of their own: in a
// double-byte code page the second byte of a character may be 0x5C.
template <typename Step> KeyOpening Walk(const RegistryLocation& location, Step step) {
    KeyOpening opening;
    const std::string_view path = location.Path();
    Hkey key = 0;
    ++opening.calls;
    opening.status = step(location.root, path, key);
    if (opening.status == platform::kSuccess) {
        opening.key = platform::OwnedKey(key);
        return opening;
    }
    if (path.size() <= kLongestKeyName) {
        return opening;
    }
    Hkey parent = location.root; // the root is not the walk's to close
    platform::OwnedKey current;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(FindCharacter(path, "\\", start), path.size());
        ++opening.calls;
        opening.status = step(parent, path.substr(start, end - start), key);
        if (opening.status != platform::kSuccess) {
            return opening;
        }
        current = platform::OwnedKey(key);
        parent = current.get();
        start = end + 1;
    }
    opening.key = std::move(current);
    return opening;
}

} // namespace

KeyOpening OpenKey(const RegistryLocation& location, std::uint32_t access) {
    return Walk(location, [access](Hkey parent, std::string_view path, Hkey& key) {
        return platform::Os().OpenKey(parent, path, access, key);
    });
}

KeyOpening CreateKey(const RegistryLocation& location) {
    return Walk(location, [](Hkey parent, std::string_view path, Hkey& key) {
        return platform::Os().CreateKey(parent, path, key);
    });
}

} // namespace mendrake
