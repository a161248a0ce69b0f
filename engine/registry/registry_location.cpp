#include "engine/registry/registry_location.h"

#include "engine/paths/ansi_text.h"
#include "engine/common_unit.h"

#include <algorithm>

namespace mendrake {

namespace {

using platform::kClassesRoot;
using platform::kCurrentUser;
using platform::kLocalMachine;
using platform::kUsers;

constexpr std::string_view kClassesBelowSoftware = "\\Software\\Classes";
constexpr std::string_view kUserClassesSuffix = "_Classes";

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the key name `name` is `known` (ASCII), compared as the registry compares names:
// ordinally, by the system's upper-case table, which folds more letters than a to z.
bool SameKeyName(std::string_view name, std::string_view known) {
    if (IsAscii(name)) {
        return UpperCase(name) == UpperCase(known);
    }
    platform::Platform& os = platform::Os();
    return os.OrdinalUpperCase(name) == os.OrdinalUpperCase(known);
}

// The first name of `key` and what follows it ("" or "\..."); no name unless `key` begins
// with a backslash.
struct FirstName {
    std::string_view name, rest;
};
FirstName SplitFirstName(std::string_view key) {
    if (key.empty() || key.front() != '\\') {
        return {{}, key};
    }
    const std::string_view below = key.substr(1);
    const std::size_t end = std::min(FindCharacter(below, "\\"), below.size());
    return {below.substr(0, end), below.substr(end)};
}

// `key` without its leading "\Software\Classes" level pair; nothing when it does not begin so.
std::optional<std::string_view> BelowSoftwareClasses(std::string_view key) {
    const FirstName software = SplitFirstName(key);
    const FirstName classes = SplitFirstName(software.rest);
    if (!SameKeyName(software.name, "Software") || !SameKeyName(classes.name, "Classes")) {
        return std::nullopt;
    }
    return classes.rest;
}

// The hive name directly below HKEY_USERS with whether it is a user's classes hive
// ("<SID>_Classes"), and the SID it belongs to.
struct UserHive {
    std::string_view sid, rest;
    bool classes = false;
};
std::optional<UserHive> UserHiveOf(const RegistryLocation& location) {
    if (location.root != kUsers || location.key.size() <= 1 || location.key.front() != '\\') {
        return std::nullopt;
    }
    const FirstName hive = SplitFirstName(location.key);
    UserHive user{hive.name, hive.rest, false};
    const std::size_t cut =
        hive.name.size() - std::min(hive.name.size(), kUserClassesSuffix.size());
    user.classes = hive.name.size() > kUserClassesSuffix.size() && !IsSecondByte(hive.name, cut) &&
                   SameKeyName(hive.name.substr(cut), kUserClassesSuffix);
    if (user.classes) {
        user.sid = hive.name.substr(0, cut);
    }
    return user;
}

// The identity of `shortName` (see RegistryLocation::Identity), made in its own buffer.
std::string IdentityOf(std::string shortName) {
    shortName.resize(WithoutTrailingBackslashes(shortName).size());
    UpperCaseInPlace(shortName);
    return shortName;
}

} // namespace

std::string_view RootShortName(std::uint32_t root) {
    const platform::RootName* name = platform::RootOf(root);
    return name == nullptr              ? std::string_view()
           : name->abbreviation.empty() ? name->name
                                        : name->abbreviation;
}

RegistryLocation RegistryLocation::Below(std::uint32_t root, std::string_view path,
                                         RegistryView view) {
    // Built by appending: GCC 12 warns falsely about `"\\" + std::string&&` under optimisation.
    std::string key;
    if (!path.empty()) {
        key.reserve(path.size() + 1);
        key += '\\';
        key += path;
    }
    return {root, std::move(key), view};
}

RegistryLocation RegistryLocation::OfIssue(const TItem& issue) {
    return {issue.RootKey, issue.Key, RegistryView::Native};
}

std::optional<RegistryLocation> RegistryLocation::Named(std::string_view name,
                                                        platform::RootSpelling spelling) {
    const std::size_t cut = std::min(FindCharacter(name, "\\"), name.size());
    const platform::RootName* root = platform::RootNamed(name.substr(0, cut), spelling);
    if (root == nullptr || root->abbreviation.empty()) {
        return std::nullopt;
    }
    return RegistryLocation{static_cast<std::uint32_t>(root->handle), std::string(name.substr(cut)),
                            RegistryView::Native};
}

std::string_view RegistryLocation::Path() const {
    const std::string_view path = key;
    return !path.empty() && path.front() == '\\' ? path.substr(1) : path;
}

std::string_view RegistryLocation::Name() const {
    const std::string_view path = Path();
    const std::size_t cut = FindLastCharacter(path, "\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string RegistryLocation::ShortName() const {
    const std::string_view rootName = RootShortName(root);
    std::string name;
    name.reserve(rootName.size() + key.size());
    name += rootName;
    name += key;
    return name;
}

std::string RegistryLocation::LongName() const {
    const platform::RootName* name = platform::RootOf(root);
    std::string text(name == nullptr ? std::string_view() : name->name);
    text += key;
    return text;
}

std::string RegistryLocation::Identity() const {
    return IdentityOf(ShortName());
}

RegistryLocation RegistryLocation::Parent() const {
    const std::size_t cut = FindLastCharacter(key, "\\");
    return {root, key.substr(0, cut == std::string::npos ? 0 : cut), view};
}

RegistryLocation RegistryLocation::Child(std::string_view name) const {
    std::string below = key;
    below += '\\';
    below += name;
    return {root, std::move(below), view};
}

RegistryLocation RegistryLocation::MergedClasses() const {
    if (root == kCurrentUser || root == kLocalMachine) {
        if (const std::optional<std::string_view> below = BelowSoftwareClasses(key)) {
            return {static_cast<std::uint32_t>(kClassesRoot), std::string(*below), view};
        }
    }
    return *this;
}

RegistryLocation RegistryLocation::MachineClasses() const {
    if (root != kClassesRoot) {
        return *this;
    }
    return {static_cast<std::uint32_t>(kLocalMachine), std::string(kClassesBelowSoftware) + key,
            view};
}

std::optional<RegistryLocation> RegistryLocation::AsCurrentUser() const {
    const std::optional<UserHive> user = UserHiveOf(*this);
    if (!user) {
        return std::nullopt;
    }
    std::string below = user->classes ? std::string(kClassesBelowSoftware) : std::string();
    below += user->rest;
    return RegistryLocation{static_cast<std::uint32_t>(kCurrentUser), std::move(below), view};
}

std::string RegistryLocation::UserSid() const {
    const std::optional<UserHive> user = UserHiveOf(*this);
    return user ? std::string(user->sid) : std::string();
}

std::optional<RegistryLocation> RegistryLocation::Wow64Twin() const {
    static const std::string kWow64Node = "\\Wow6432Node";
    if (root == kClassesRoot) {
        return RegistryLocation{root, kWow64Node + key, RegistryView::Wow64};
    }
    if (root != kLocalMachine) {
        return std::nullopt;
    }
    const FirstName software = SplitFirstName(key);
    if (!SameKeyName(software.name, "Software")) {
        return std::nullopt;
    }
    const std::size_t level = key.size() - software.rest.size();
    return RegistryLocation{root, key.substr(0, level) + kWow64Node + std::string(software.rest),
                            RegistryView::Wow64};
}

std::string LocationIdentity(std::string_view shortName) {
    return IdentityOf(std::string(shortName));
}

} // namespace mendrake
