// The predefined registry roots: their handle values, full names and the short names issue
// texts use. The one table of roots; everything that turns a root into a name or a name into a
// root asks it.
#pragma once

#include "platform/platform.h"

#include <string_view>

namespace mendrake::platform {

struct RootName {
    Hkey handle = 0;
    std::string_view name;         // "HKEY_LOCAL_MACHINE", as scripts and the editor write it
    std::string_view abbreviation; // "HKLM"; empty for the roots no issue ever names
    bool holdsKeys = false;        // holds stored keys that a script can write into
};

// The root of handle `handle`; null for any other value.
const RootName* RootOf(Hkey handle);

// How a root may be spelled where a name is read.
enum class RootSpelling { Full, Abbreviated, Either };
// The root that `name` names (letters a to z in either case) in `spelling`; null for none.
const RootName* RootNamed(std::string_view name, RootSpelling spelling);

} // namespace mendrake::platform
