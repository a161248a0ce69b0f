#include "platform/registry_roots.h"

#include <algorithm>
#include <array>

namespace mendrake::platform {

namespace {

// HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA hold no stored keys: they answer queries only.
constexpr std::array<RootName, 7> kRoots = {{
    {kClassesRoot, "HKEY_CLASSES_ROOT", "HKCR", true},
    {kCurrentUser, "HKEY_CURRENT_USER", "HKCU", true},
    {kLocalMachine, "HKEY_LOCAL_MACHINE", "HKLM", true},
    {kUsers, "HKEY_USERS", "HKU", true},
    {0x80000004u, "HKEY_PERFORMANCE_DATA", "", false},
    {0x80000005u, "HKEY_CURRENT_CONFIG", "", true},
    {0x80000006u, "HKEY_DYN_DATA", "", false},
}};

// Root names are ASCII: plain letter case, no locale.
bool SameAsciiName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return fold(x) == fold(y); });
}

} // namespace

const RootName* RootOf(Hkey handle) {
    const auto root = std::find_if(kRoots.begin(), kRoots.end(),
                                   [&](const RootName& r) { return r.handle == handle; });
    return root == kRoots.end() ? nullptr : &*root;
}

const RootName* RootNamed(std::string_view name, RootSpelling spelling) {
    for (const RootName& root : kRoots) {
        const bool full = spelling != RootSpelling::Abbreviated && SameAsciiName(name, root.name);
        const bool abbreviated = spelling != RootSpelling::Full && !root.abbreviation.empty() &&
                                 SameAsciiName(name, root.abbreviation);
        if (full || abbreviated) {
            return &root;
        }
    }
    return nullptr;
}

} // namespace mendrake::platform
