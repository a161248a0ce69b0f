// Every user of the machine under Wine: a second profile made as Windows keeps one (a
// ProfileList entry, a profile folder, and its NTUSER.DAT and UsrClass.dat written with
// RegSaveKey from planted key trees that are then deleted). `mendrake-cli --all-users` loads
// those hives with RegLoadKey, finds that user's dead Run entry, software key, class and Start
// Menu shortcut at HKU\<SID>, fixes them and restores them into the hive files; after every run
// (a Stop and a failing fix included) no key it loaded is left below HKEY_USERS and the hive
// files are not held open.
#include "engine/run/all_users_analysis.h"
#include "engine/registry/registry_access.h"
#include "repair/fix.h"
#include "repair/restore.h"
#include "engine/run/user_profiles.h"
#include "platform/platform.h"
#include "tests/support/console_program.h"
#include "tests/support/fixtures.h"
#include "tests/support/shell_link.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <cstdio>
#include <set>

namespace mendrake::test {
namespace {

const std::string kSid = "S-1-5-21-1111-2222-3333-1500";
const std::string kProfile = "C:\\users\\mendrake-other";
const std::string kHive = kProfile + "\\NTUSER.DAT";
const std::string kClassesHive = kProfile + "\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";
const std::string kStartMenu = kProfile + "\\Start Menu\\";
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kVendor = "Software\\MendrakeGoneVendor";
const std::string kClass = "CLSID\\{3A1F0C5E-7D2B-4E8A-9C41-5B6D7E8F9A01}";
const std::string kTool = "C:\\MendrakeGone\\tool.exe";
const std::string kBackups = "C:\\MendrakeTest\\all-users-backups";

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end()); // the names here are ASCII
}

void PutString(HKEY root, const std::string& key, const std::string& name, const std::string& text,
               DWORD type = REG_SZ) {
    HKEY opened = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &opened, nullptr))
        << key;
    const std::wstring data = Wide(text);
    RegSetValueExW(opened, Wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

// Wine, as Windows, refuses RegSaveKey without the backup privilege enabled in the token
// (ERROR_PRIVILEGE_NOT_HELD); an administrator holds it disabled.
void EnableBackupPrivilege() {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    EXPECT_TRUE(LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &wanted.Privileges[0].Luid));
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr));
    CloseHandle(token);
}

// Writes the tree below HKCU\<tree> into the hive file `file` and deletes the tree.
void SaveTree(const std::string& tree, const std::string& file) {
    EnableBackupPrivilege();
    DeleteFileA(file.c_str()); // RegSaveKey does not replace a file
    HKEY opened = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER, Wide(tree).c_str(), 0, KEY_ALL_ACCESS, &opened));
    EXPECT_EQ(ERROR_SUCCESS, RegSaveKeyW(opened, Wide(file).c_str(), nullptr)) << file;
    RegCloseKey(opened);
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, Wide(tree).c_str()));
}

// What a hive file holds at `key`: the value's type and bytes, "(no value)" or "(no key)",
// read by loading the file below HKEY_USERS as the program does.
std::string HiveValue(const std::string& file, const std::string& key, const std::string& name) {
    platform::Platform& os = platform::Os();
    const long loaded = os.LoadHive("MendrakeCheck", file);
    if (loaded != ERROR_SUCCESS) {
        return "(cannot load: " + std::to_string(loaded) + ")";
    }
    std::string answer = "(no key)";
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, Wide("MendrakeCheck\\" + key).c_str(), 0, KEY_READ, &opened) ==
        ERROR_SUCCESS) {
        DWORD type = 0;
        BYTE data[512];
        DWORD size = sizeof data;
        answer = RegQueryValueExW(opened, Wide(name).c_str(), nullptr, &type, data, &size) ==
                         ERROR_SUCCESS
                     ? std::to_string(type) + ":" + std::string(data, data + size)
                     : "(no value)";
        RegCloseKey(opened);
    }
    EXPECT_EQ(ERROR_SUCCESS, os.UnloadHive("MendrakeCheck"));
    return answer;
}

std::string StringBytes(const std::string& text) {
    const std::wstring wide = Wide(text);
    const auto* bytes = reinterpret_cast<const char*>(wide.c_str());
    return "1:" + std::string(bytes, bytes + (wide.size() + 1) * sizeof(wchar_t));
}

// Keys below HKEY_USERS that the program loaded and left behind.
std::vector<std::string> TemporaryKeys() {
    std::vector<std::string> left;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (RegEnumKeyExW(HKEY_USERS, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        const std::wstring found(name, size);
        if (found.rfind(L"Mendrake", 0) == 0) {
            left.push_back(std::string(found.begin(), found.end()));
        }
    }
    return left;
}

// Whether the file can be opened for writing with no sharing: no hive holds it open.
bool Released(const std::string& file) {
    HANDLE opened = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(opened);
    return true;
}

class AllUsersUnderWine : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        files = new PlantedFiles;
        files->AddFolder(kProfile + "\\");
        files->AddFolder(kProfile + "\\AppData\\Local\\Microsoft\\Windows\\");
        files->AddFolder(kStartMenu);
        files->AddFolder(kBackups + "\\");
        MakeShortcut(kStartMenu + "Gone Tool.lnk", kTool);
        PutString(HKEY_CURRENT_USER, "MendrakePlantUser\\" + kRun, "Tool", kTool);
        PutString(HKEY_CURRENT_USER, "MendrakePlantUser\\" + kVendor, "", "");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Wide("MendrakePlantUser\\" + kVendor).c_str(), L"");
        PutString(HKEY_CURRENT_USER,
                  "MendrakePlantUser\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                  "User Shell Folders",
                  "Start Menu", "%USERPROFILE%\\Start Menu", REG_EXPAND_SZ);
        SaveTree("MendrakePlantUser", kHive);
        PutString(HKEY_CURRENT_USER, "MendrakePlantClasses\\" + kClass + "\\InprocServer32", "",
                  "C:\\MendrakeGone\\gone.dll");
        SaveTree("MendrakePlantClasses", kClassesHive);
        profileList = new PlantedRegistry(
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"
            "ProfileList\\" +
            kSid + "]\n\"ProfileImagePath\"=\"C:\\\\users\\\\mendrake-other\"\n");
    }
    static void TearDownTestSuite() {
        delete profileList;
        DeleteFileA(kHive.c_str());
        DeleteFileA(kClassesHive.c_str());
        delete files;
    }

    // Everything of the machine and of the prefix's own users is excluded, so that the fix
    // touches this user's entries alone and the prefix stays as the other tests know it.
    static std::string OnlyThisUser() {
        std::string options = " --category 5 --category 6 --category 10 --category 13"
                              " --exclude HKLM --exclude C:\\ProgramData";
        for (const Profile& profile : ListProfiles()) {
            if (profile.sid != kSid) {
                options += " --exclude HKU\\" + profile.sid + " --exclude HKU\\" + profile.sid +
                           "_Classes --exclude \"" + profile.folder + "\"";
            }
        }
        return options;
    }

    static void ExpectReleased(const std::string& after) {
        EXPECT_EQ(std::vector<std::string>{}, TemporaryKeys()) << after;
        EXPECT_TRUE(Released(kHive)) << after;
        EXPECT_TRUE(Released(kClassesHive)) << after;
    }

    static PlantedFiles* files;
    static PlantedRegistry* profileList;
};

PlantedFiles* AllUsersUnderWine::files = nullptr;
PlantedRegistry* AllUsersUnderWine::profileList = nullptr;

TEST_F(AllUsersUnderWine, FindsFixesAndRestoresTheEntriesOfAUserWhoIsNotLoggedOn) {
    ASSERT_TRUE(platform::Os().HasAdministratorRights());
    ASSERT_EQ(StringBytes(kTool), HiveValue(kHive, kRun, "Tool"));

    const CliRun scan =
        RunProgram("mendrake-cli.exe", "scan --all-users --format json" + OnlyThisUser());
    ExpectReleased("the scan");
    ASSERT_EQ(3u, scan.status) << scan.err;
    const nlohmann::json report = nlohmann::json::parse(scan.out);
    std::set<std::string> found;
    for (const nlohmann::json& issue : report.at("issues")) {
        EXPECT_EQ(kSid, issue.value("sid", "")) << issue.dump();
        EXPECT_EQ("mendrake-other", issue.value("user", "")) << issue.dump();
        found.insert(issue.at("keyText").get<std::string>() + "|" +
                     issue.at("value").get<std::string>());
    }
    const std::string hive = "HKU\\" + kSid;
    // Anything else here would be fixed in the prefix the other tests share.
    ASSERT_EQ(
        (std::set<std::string>{hive + "\\" + kRun + "|Tool", hive + "\\" + kVendor + "|",
                               hive + "_Classes\\" + kClass + "|", kStartMenu + "|Gone Tool.lnk"}),
        found);

    // A fix whose backup cannot be written deletes nothing, and gives the hives back.
    const CliRun failing = RunProgram("mendrake-cli.exe", "fix --all-users --backup-dir " +
                                                              kBackups + "\\none" + OnlyThisUser());
    EXPECT_EQ(2u, failing.status) << failing.err;
    ExpectReleased("the failing fix");
    EXPECT_EQ(StringBytes(kTool), HiveValue(kHive, kRun, "Tool"));

    const CliRun fix =
        RunProgram("mendrake-cli.exe", "fix --all-users --backup-dir " + kBackups + OnlyThisUser());
    EXPECT_EQ(0u, fix.status) << fix.out << fix.err;
    EXPECT_NE(std::string::npos, fix.out.find("Fixed 4 of 4 issues")) << fix.out;
    ExpectReleased("the fix");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((kStartMenu + "Gone Tool.lnk").c_str()));
    // Windows writes a loaded hive back to its file when it is unloaded; Wine 8 drops what was
    // changed in it (the next test checks the fix in the loaded hive).
    if (HiveValue(kHive, kRun, "Tool") == StringBytes(kTool)) {
        std::printf("note: Wine kept the hive file as it was before the hive was loaded\n");
    } else {
        EXPECT_EQ("(no value)", HiveValue(kHive, kRun, "Tool"));
        EXPECT_EQ("(no key)", HiveValue(kHive, kVendor, ""));
        EXPECT_EQ("(no key)", HiveValue(kClassesHive, kClass + "\\InprocServer32", ""));
    }

    const std::size_t at = fix.out.find("C:\\");
    const std::string backup = fix.out.substr(at, fix.out.find_first_of("\r\n", at) - at);
    const CliRun restore = RunProgram("mendrake-cli.exe", "restore \"" + backup + "\"");
    EXPECT_EQ(0u, restore.status) << restore.out << restore.err;
    EXPECT_NE(std::string::npos, restore.out.find("and 1 file from")) << restore.out;
    ExpectReleased("the restore");
    EXPECT_EQ(StringBytes(kTool), HiveValue(kHive, kRun, "Tool"));
    EXPECT_EQ("(no value)", HiveValue(kHive, kVendor, ""));
    EXPECT_EQ(StringBytes("C:\\MendrakeGone\\gone.dll"),
              HiveValue(kClassesHive, kClass + "\\InprocServer32", ""));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((kStartMenu + "Gone Tool.lnk").c_str()));
}

// The fix and the restore write into the hive while it is loaded under its temporary name,
// reached by the name HKU\<SID>.
TEST_F(AllUsersUnderWine, TheFixAndTheRestoreWriteIntoTheLoadedHive) {
    const std::string runKey = "\\" + kSid + "\\" + kRun;
    const auto toolValue = [&]() {
        RegistryAccess reg;
        reg.SetRoot(platform::kUsers);
        return reg.Open(runKey) && reg.HasValue("Tool") ? reg.ReadText("Tool")
                                                        : std::string("(none)");
    };
    {
        const UserHives hives(ListProfiles());
        ASSERT_TRUE(hives.Failures().empty());
        std::vector<TItem> found;
        AnalyseAllUsers(hives.Users(), {10}, {}, found);
        std::erase_if(found, [](const TItem& issue) { return issue.Value != "Tool"; });
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ(kTool, toolValue());
        const FixResult fixed = FixIssues(found, kBackups + "\\loaded_backup.reg");
        ASSERT_TRUE(fixed.backupPath);
        EXPECT_EQ("(none)", toolValue());
        const RestoreResult restored = RestoreBackup(*fixed.backupPath);
        EXPECT_EQ(std::vector<std::string>{}, restored.failures);
        EXPECT_EQ(1u, restored.values);
        EXPECT_EQ(kTool, toolValue());
        DeleteFileA(fixed.backupPath->c_str());
    }
    ExpectReleased("a fix and a restore in one process");
}

TEST_F(AllUsersUnderWine, AStoppedAnalysisGivesTheHivesBack) {
    {
        const UserHives hives(ListProfiles());
        EXPECT_TRUE(hives.Failures().empty());
        StopFlag stop;
        stop.Request();
        std::vector<TItem> found;
        EXPECT_THROW(AnalyseAllUsers(hives.Users(), {10}, {}, found, &stop), StopRequested);
    }
    ExpectReleased("a stop");
}

} // namespace
} // namespace mendrake::test
