// A registry location's names, the key above it and the identity it is compared by.
#include "engine/registry/registry_location.h"
#include "platform/memory/memory_platform.h"

#include <gtest/gtest.h>

namespace mendrake {
namespace {

TEST(RegistryLocation, NamesParentAndIdentity) {
    platform::MemoryPlatform os;
    platform::ScopedOs installed(os);
    const struct {
        std::uint32_t root;
        const char* key;
        const char* shortName;
        const char* longName;
        const char* parent; // short name
        const char* identity;
    } cases[] = {
        {0x80000002u, "\\Software\\Vendor", "HKLM\\Software\\Vendor",
         "HKEY_LOCAL_MACHINE\\Software\\Vendor", "HKLM\\Software", "HKLM\\SOFTWARE\\VENDOR"},
        {0x80000000u, "\\CLSID", "HKCR\\CLSID", "HKEY_CLASSES_ROOT\\CLSID", "HKCR", "HKCR\\CLSID"},
        {0x80000001u, "", "HKCU", "HKEY_CURRENT_USER", "HKCU", "HKCU"},
        {0x80000003u, "\\S-1-5-21-7_Classes\\.txt\\", "HKU\\S-1-5-21-7_Classes\\.txt\\",
         "HKEY_USERS\\S-1-5-21-7_Classes\\.txt\\", "HKU\\S-1-5-21-7_Classes\\.txt",
         "HKU\\S-1-5-21-7_CLASSES\\.TXT"},
        // A root no issue names has no short name: it is written in full.
        {0x80000005u, "\\System", "HKEY_CURRENT_CONFIG\\System", "HKEY_CURRENT_CONFIG\\System",
         "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_CONFIG\\SYSTEM"},
    };
    for (const auto& c : cases) {
        const RegistryLocation location{c.root, c.key, RegistryView::Native};
        EXPECT_EQ(c.shortName, location.ShortName()) << c.key;
        EXPECT_EQ(c.longName, location.LongName()) << c.key;
        EXPECT_EQ(c.parent, location.Parent().ShortName()) << c.key;
        EXPECT_EQ(c.identity, location.Identity()) << c.key;
        EXPECT_EQ(c.identity, LocationIdentity(c.shortName)) << c.key;
        const std::optional<RegistryLocation> named = RegistryLocation::Named(c.shortName);
        EXPECT_EQ(c.root != 0x80000005u, named.has_value()) << c.shortName;
        if (named) {
            EXPECT_EQ(c.root, named->root) << c.shortName;
            EXPECT_EQ(c.key, named->key) << c.shortName;
        }
    }
}

} // namespace
} // namespace mendrake
