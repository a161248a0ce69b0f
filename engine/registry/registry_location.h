// A place in the registry: a predefined root, the key below it, and the registry view it
// belongs to, with the names the issue list, the scripts and the comparisons give it.
#pragma once

#include "engine/issue_model.h"
#include "platform/registry_roots.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mendrake {

// The two registry views of a 64-bit Windows (engine/registry/registry_views.h).
enum class RegistryView {
    Native, // the 64-bit view: what 64-bit programs registered
    Wow64,  // the 32-bit view below Wow6432Node: what 32-bit programs registered
};

struct RegistryLocation {
    std::uint32_t root = 0;
    // The key below `root` as TItem::Key holds it: empty for the root itself, else beginning
    // with a backslash ("\Software\X"). Kept as written, so that the names give back what was
    // found. A location of the 32-bit view names its key by the path a 64-bit program sees
    // (below Wow6432Node), which is the path it is opened by.
    std::string key;
    RegistryView view = RegistryView::Native;

    // `path` below `root` without a leading backslash ("Software\X"), as scripts name keys.
    static RegistryLocation Below(std::uint32_t root, std::string_view path,
                                  RegistryView view = RegistryView::Native);
    // Where an issue's key is: its RootKey and Key.
    static RegistryLocation OfIssue(const TItem& issue);
    // The location a name gives: a root's name in `spelling` (letters a to z in either case),
    // then a backslash and the key, or nothing more. Nothing when the name begins with no root
    // that issues name (HKCR, HKCU, HKLM, HKU).
    static std::optional<RegistryLocation>
    Named(std::string_view name,
          platform::RootSpelling spelling = platform::RootSpelling::Abbreviated);

    bool IsRoot() const { return key.empty(); }
    // The key without its leading backslash: the path the registry functions take.
    std::string_view Path() const;
    // The last name of the key; empty for a root.
    std::string_view Name() const;
    // "HKLM\Software\X", the form of TItem::KeyText and DependsOn; a root without a short
    // name ("HKEY_CURRENT_CONFIG") is written in full.
    std::string ShortName() const;
    // "HKEY_LOCAL_MACHINE\Software\X", the form of the scripts and the registry editor.
    std::string LongName() const;
    // The short name upper-cased (letters a to z) without trailing backslashes: two locations
    // of the issue list name one key when these are equal. The key of maps and sets of
    // locations.
    std::string Identity() const;
    // The key above: the key up to its last backslash (the root for a key directly below it
    // and for the root itself), so that Parent().Child(Name()) is the key again.
    RegistryLocation Parent() const;
    // The subkey `name` (one name, or a path of names).
    RegistryLocation Child(std::string_view name) const;

    // Windows merges the user's classes (HKCU\Software\Classes) and the machine's
    // (HKLM\Software\Classes) into HKEY_CLASSES_ROOT: a key of either as HKCR names it. Any
    // other location is given back as it is.
    RegistryLocation MergedClasses() const;
    // A key of HKEY_CLASSES_ROOT where the machine stores it, below HKLM\Software\Classes.
    RegistryLocation MachineClasses() const;
    // A user's hive below HKEY_USERS as HKCU names the same place for the running account:
    // HKU\<SID>\X as HKCU\X, the user's classes HKU\<SID>_Classes\X as HKCU\Software\Classes\X.
    // Nothing for any other location.
    std::optional<RegistryLocation> AsCurrentUser() const;
    // Whose hive below HKEY_USERS holds the key: "<SID>" for HKU\<SID>\X and for the user's
    // classes HKU\<SID>_Classes\X, as written; empty for any other location.
    std::string UserSid() const;
    // The key of the 32-bit view that a 64-bit program sees beside this one: HKLM\Software\X
    // has HKLM\Software\Wow6432Node\X, HKCR\X has HKCR\Wow6432Node\X. Nothing where Windows
    // keeps one key for both views (HKCU, other roots, HKLM outside Software).
    std::optional<RegistryLocation> Wow64Twin() const;
};

// The identity (RegistryLocation::Identity) of a location given by its short name, as
// TItem::DependsOn and TItem::KeyText hold it.
std::string LocationIdentity(std::string_view shortName);

// The root's name as ShortName writes it ("HKLM", or "HKEY_CURRENT_CONFIG" in full).
std::string_view RootShortName(std::uint32_t root);

} // namespace mendrake
