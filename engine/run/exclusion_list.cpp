#include "engine/run/exclusion_list.h"

#include "engine/paths/ansi_text.h"
#include "engine/registry/registry_location.h"
#include "platform/platform.h"

#include <utility>

namespace mendrake {

namespace {

// The registry editor's address bar puts this in front of every root.
constexpr std::string_view kComputerPrefix = "Computer\\";

// Letter case of the ASCII prefix above: plain text rules, no locale.
bool EqualAsciiIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// "C:" or "C:\..." with a letter for the drive.
bool IsDrivePath(std::string_view entry) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return entry.size() >= 2 && letter(entry[0]) && entry[1] == ':' &&
           (entry.size() == 2 || entry[2] == '\\');
}

// "\\server\share..." with a server and a share name (not "\\?\" or "\\.\", which name
// devices and long paths no issue ever shows).
bool IsSharePath(std::string_view entry) {
    if (entry.size() < 5 || entry.substr(0, 2) != "\\\\") {
        return false;
    }
    const std::size_t serverEnd = FindCharacter(entry, "\\", 2);
    if (serverEnd == std::string_view::npos || serverEnd == 2) {
        return false;
    }
    const std::string_view server = entry.substr(2, serverEnd - 2);
    if (server == "?" || server == ".") {
        return false;
    }
    return serverEnd + 1 < entry.size() && entry[serverEnd + 1] != '\\';
}

// The place an issue names: its KeyText (folders of the file categories end in a backslash),
// followed by "\" and the value or file name when there is one.
std::string IssuePlace(std::string_view keyText, std::string_view value) {
    std::string place(WithoutTrailingBackslashes(keyText));
    if (!value.empty()) {
        place += '\\';
        place += value;
    }
    return place;
}

// A location (a short name, a folder or a file) as the set compares it: upper-cased as the
// registry and the file system compare names, a classes key as HKCR names it (the merged view
// that holds both the user's and the machine's).
std::u16string ComparedLocation(std::string_view location) {
    const std::optional<RegistryLocation> key = RegistryLocation::Named(location);
    return platform::Os().OrdinalUpperCase(key ? key->MergedClasses().ShortName()
                                               : std::string(location));
}

// A location in a user's hive below HKEY_USERS as the set compares the same place for the
// running account (RegistryLocation::AsCurrentUser), so that an entry written for HKCU applies
// to every user's matching location. Empty for any other location.
std::u16string ComparedAsCurrentUser(std::string_view location) {
    const std::optional<RegistryLocation> key = RegistryLocation::Named(location);
    const std::optional<RegistryLocation> user = key ? key->AsCurrentUser() : std::nullopt;
    return user ? platform::Os().OrdinalUpperCase(user->MergedClasses().ShortName())
                : std::u16string();
}

} // namespace

std::optional<std::string> ShortExclusionEntry(std::string_view entry) {
    entry = WithoutTrailingBackslashes(entry);
    if (entry.size() > kComputerPrefix.size() &&
        EqualAsciiIgnoreCase(entry.substr(0, kComputerPrefix.size()), kComputerPrefix)) {
        entry.remove_prefix(kComputerPrefix.size());
    }
    if (const std::optional<RegistryLocation> key =
            RegistryLocation::Named(entry, platform::RootSpelling::Either)) {
        return key->ShortName();
    }
    if (IsDrivePath(entry) || IsSharePath(entry)) {
        return std::string(entry);
    }
    return std::nullopt;
}

std::string RefusedEntryMessage(std::string_view entry) {
    return "Not a registry key, folder or file: \"" + std::string(entry) +
           "\" (a key begins with HKCR, HKCU, HKLM or HKU, a path with a drive letter or "
           "\\\\server\\share)";
}

std::string ExclusionLocation(std::string_view entry) {
    if (std::optional<std::string> shortForm = ShortExclusionEntry(entry)) {
        return std::move(*shortForm);
    }
    return std::string(WithoutTrailingBackslashes(entry));
}

std::u16string ExclusionKey(std::string_view entry) {
    return ComparedLocation(ExclusionLocation(entry));
}

ExclusionMatcher::ExclusionMatcher(const std::vector<std::string>& entries) {
    locations_.reserve(entries.size());
    for (const std::string& entry : entries) {
        Add(entry);
    }
}

bool ExclusionMatcher::Add(std::string_view entry) {
    std::u16string location = ExclusionKey(entry);
    if (location.empty()) {
        return false;
    }
    for (std::size_t cut = location.find(u'\\'); cut != std::u16string::npos;
         cut = location.find(u'\\', cut + 1)) {
        above_.insert(location.substr(0, cut));
    }
    return locations_.insert(std::move(location)).second;
}

bool ExclusionMatcher::HoldsBelow(std::string_view keyText) const {
    if (above_.empty()) {
        return false;
    }
    const std::string_view place = WithoutTrailingBackslashes(keyText);
    if (above_.find(ComparedLocation(place)) != above_.end()) {
        return true;
    }
    const std::u16string asCurrentUser = ComparedAsCurrentUser(place);
    return !asCurrentUser.empty() && above_.find(asCurrentUser) != above_.end();
}

bool ExclusionMatcher::Covers(std::string_view keyText, std::string_view value) const {
    if (locations_.empty()) {
        return false;
    }
    const std::string place = IssuePlace(keyText, value);
    if (CoversPlace(ComparedLocation(place))) {
        return true;
    }
    const std::u16string asCurrentUser = ComparedAsCurrentUser(place);
    return !asCurrentUser.empty() && CoversPlace(asCurrentUser);
}

bool ExclusionMatcher::CoversPlace(std::u16string_view whole) const {
    if (locations_.find(whole) != locations_.end()) {
        return true;
    }
    // Every key or folder above the place, nearest the root first.
    for (std::size_t cut = whole.find(u'\\'); cut != std::u16string_view::npos;
         cut = whole.find(u'\\', cut + 1)) {
        if (locations_.find(whole.substr(0, cut)) != locations_.end()) {
            return true;
        }
    }
    return false;
}

bool ExclusionCovers(std::string_view entry, std::string_view keyText, std::string_view value) {
    ExclusionMatcher matcher;
    matcher.Add(entry);
    return matcher.Covers(keyText, value);
}

bool IsExcluded(const std::vector<std::string>& entries, std::string_view keyText,
                std::string_view value) {
    return ExclusionMatcher(entries).Covers(keyText, value);
}

} // namespace mendrake
