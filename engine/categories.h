// The category table and every kind of finding. A category is its block here (its id, its
// scanner, the problem texts the scanner writes), its row of Levels and the rows of its kinds
// in ProblemKinds; the window's texts for it are found through ui/category_text_ids.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace mendrake {

class AnalysisRun;

// One category of the tree: a group, or a leaf with the scanner that finds its issues.
struct TLevel {
    std::int32_t Id;
    std::int32_t ParentId; // 0 = below the root; -1 only for RootLevel
    const char* Name;
    std::int32_t HasScanner; // 1 = a leaf with a scanner of its own, 0 = a group
    std::int32_t ImageIndex;
    void (*Scan)(AnalysisRun& run); // the leaf's scanner; nullptr for a group
};

// The groups of the tree.
inline constexpr std::int32_t kRegistryCategory = 1;
inline constexpr std::int32_t kFilesCategory = 2;

// Each leaf: its id, which the log, the report and the console's arguments write; its scanner;
// the problem texts it writes, as the log and the report write them. A dependent finding's text
// is its check's text followed by what it hangs on, in parentheses.
inline constexpr std::int32_t kSharedDllsCategory = 3;
void ScanSharedDlls(AnalysisRun& run);
inline constexpr const char* kProblemMissingSharedDll = "Missing Shared DLL";

inline constexpr std::int32_t kFileExtensionsCategory = 4;
void ScanFileExtensions(AnalysisRun& run);
inline constexpr const char* kProblemUnusedFileExtension = "Unused File Extension";
inline constexpr const char* kProblemUnusedFileExtensionProgramIdRemoved =
    "Unused File Extension (program id being removed)";
inline constexpr const char* kProblemUnusedFileExtensionLeftEmpty =
    "Unused File Extension (left empty by the fix)";
inline constexpr const char* kProblemMissingIcon = "Missing Icon"; // of classes too

inline constexpr std::int32_t kClassesCategory = 5;
void ScanClasses(AnalysisRun& run);
inline constexpr const char* kProblemCom = "COM Issue";
inline constexpr const char* kProblemComClassRemoved = "COM Issue (class being removed)";
inline constexpr const char* kProblemInterface = "Interface Issue";
inline constexpr const char* kProblemInterfaceClassRemoved =
    "Interface Issue (class being removed)";
inline constexpr const char* kProblemInterfaceTypeLibraryRemoved =
    "Interface Issue (type library being removed)";

inline constexpr std::int32_t kApplicationsCategory = 6;
void ScanApplications(AnalysisRun& run);
inline constexpr const char* kProblemOpenWith = "Open with Issue";
inline constexpr const char* kProblemOpenWithLeftEmpty = "Open with Issue (left empty by the fix)";
inline constexpr const char* kProblemApplicationPath = "Application Path Issue";
inline constexpr const char* kProblemObsoleteSoftwareKey = "Obsolete Software Key";
inline constexpr const char* kProblemRemovedProgramSoftwareKey = "Software Key of Removed Program";

inline constexpr std::int32_t kFontsCategory = 7;
void ScanFonts(AnalysisRun& run);
inline constexpr const char* kProblemFont = "Font Issue";

inline constexpr std::int32_t kHelpFilesCategory = 8;
void ScanHelpFiles(AnalysisRun& run);
inline constexpr const char* kProblemHelpFile = "Help File Issue";

inline constexpr std::int32_t kInstallCategory = 9;
void ScanInstall(AnalysisRun& run);
inline constexpr const char* kProblemInstallerReference = "Installer Reference Issue";
inline constexpr const char* kProblemUninstallerReference = "Uninstaller Reference Issue";
inline constexpr const char* kProblemUninstallerReferenceEntryRemoved =
    "Uninstaller Reference Issue (uninstall entry being removed)";
inline constexpr const char* kProblemRemovedProgramUninstallEntry =
    "Uninstall Entry of Removed Program";

inline constexpr std::int32_t kRunCategory = 10;
void ScanRun(AnalysisRun& run);
inline constexpr const char* kProblemRun = "Run Issue";

inline constexpr std::int32_t kTypeLibrariesCategory = 11;
void ScanTypeLibraries(AnalysisRun& run);
inline constexpr const char* kProblemTypeLibrary = "Type Library Issue";
inline constexpr const char* kProblemTypeLibraryLeftEmpty =
    "Type Library Issue (left empty by the fix)";

inline constexpr std::int32_t kMuiCacheCategory = 12;
void ScanMuiCache(AnalysisRun& run);
inline constexpr const char* kProblemMissingMuiReference = "Missing MUI Reference";

inline constexpr std::int32_t kStartMenuCategory = 13;
void ScanStartMenu(AnalysisRun& run);
inline constexpr const char* kProblemStartMenu = "Start Menu Issue";

inline constexpr std::int32_t kDesktopCategory = 14;
void ScanDesktop(AnalysisRun& run);
inline constexpr const char* kProblemDesktop = "Desktop Issue";

inline constexpr std::int32_t kShellExtensionsCategory = 15;
void ScanShellExtensions(AnalysisRun& run);
inline constexpr const char* kProblemShellExtension = "Shell Extension Issue";
inline constexpr const char* kProblemShellExtensionClassRemoved =
    "Shell Extension Issue (class being removed)";

inline constexpr std::int32_t kSoundEventsCategory = 16;
void ScanSoundEvents(AnalysisRun& run);
inline constexpr const char* kProblemSoundEvent = "Sound Event Issue";

// The category table, in the order of the tree and of the scan: id, parent, name, whether it
// has a scanner, image, scanner.
inline constexpr int kLevelCount = 16;
inline constexpr TLevel Levels[kLevelCount] = {
    {kRegistryCategory, 0, "Registry", 0, 1, nullptr},
    {kFilesCategory, 0, "Files", 0, 4, nullptr},
    {kSharedDllsCategory, kRegistryCategory, "Shared DLLs", 1, 1, ScanSharedDlls},
    {kFileExtensionsCategory, kRegistryCategory, "File Extensions", 1, 1, ScanFileExtensions},
    {kClassesCategory, kRegistryCategory, "ActiveX and Classes", 1, 1, ScanClasses},
    {kApplicationsCategory, kRegistryCategory, "Applications", 1, 1, ScanApplications},
    {kFontsCategory, kRegistryCategory, "Fonts", 1, 1, ScanFonts},
    {kHelpFilesCategory, kRegistryCategory, "Help Files", 1, 1, ScanHelpFiles},
    {kInstallCategory, kRegistryCategory, "Install", 1, 1, ScanInstall},
    {kRunCategory, kRegistryCategory, "Run", 1, 1, ScanRun},
    {kTypeLibrariesCategory, kRegistryCategory, "Type Libraries", 1, 1, ScanTypeLibraries},
    {kMuiCacheCategory, kRegistryCategory, "MUI Cache", 1, 1, ScanMuiCache},
    {kShellExtensionsCategory, kRegistryCategory, "Shell Extensions", 1, 1, ScanShellExtensions},
    {kSoundEventsCategory, kRegistryCategory, "Sound Events", 1, 1, ScanSoundEvents},
    {kStartMenuCategory, kFilesCategory, "Start Menu", 1, 4, ScanStartMenu},
    {kDesktopCategory, kFilesCategory, "Desktop", 1, 4, ScanDesktop},
};
inline constexpr TLevel RootLevel = {0, -1, "Registry", 0, 0, nullptr};

// The file issues: their Key is a folder and Value a file name.
inline bool IsFileCategory(std::int32_t category) {
    return category == kStartMenuCategory || category == kDesktopCategory;
}

// How sure the rule of a kind of finding is: `Direct` when the entry names a file, folder or
// registration that was tested and is gone; `Inferred` when the finding follows from other
// findings (a reference to a key being removed, a key the fix leaves empty) or from a judgement
// over several values (the keys and entries of programs judged removed).
enum class Certainty { Direct, Inferred };

// Every kind of finding by its problem text, with how sure its rule is and whether it is ticked
// when found: inferred kinds that the categories' first rules did not have start unticked, so
// that the user decides on them.
struct TProblemKind {
    const char* Problem;
    mendrake::Certainty Sureness;
    bool TickedWhenFound;
};

inline constexpr TProblemKind ProblemKinds[] = {
    {kProblemMissingSharedDll, Certainty::Direct, true},
    {kProblemUnusedFileExtension, Certainty::Direct, true},
    {kProblemUnusedFileExtensionProgramIdRemoved, Certainty::Inferred, true},
    {kProblemUnusedFileExtensionLeftEmpty, Certainty::Inferred, false},
    {kProblemMissingIcon, Certainty::Direct, true},
    {kProblemCom, Certainty::Direct, true},
    {kProblemComClassRemoved, Certainty::Inferred, true},
    {kProblemInterface, Certainty::Direct, true},
    {kProblemInterfaceClassRemoved, Certainty::Inferred, true},
    {kProblemInterfaceTypeLibraryRemoved, Certainty::Inferred, true},
    {kProblemOpenWith, Certainty::Direct, true},
    {kProblemOpenWithLeftEmpty, Certainty::Inferred, false},
    {kProblemApplicationPath, Certainty::Direct, true},
    {kProblemObsoleteSoftwareKey, Certainty::Direct, true},
    {kProblemRemovedProgramSoftwareKey, Certainty::Inferred, false},
    {kProblemFont, Certainty::Direct, true},
    {kProblemHelpFile, Certainty::Direct, true},
    {kProblemInstallerReference, Certainty::Direct, true},
    {kProblemUninstallerReference, Certainty::Direct, true},
    {kProblemUninstallerReferenceEntryRemoved, Certainty::Inferred, true},
    {kProblemRemovedProgramUninstallEntry, Certainty::Inferred, false},
    {kProblemRun, Certainty::Direct, true},
    {kProblemTypeLibrary, Certainty::Direct, true},
    {kProblemTypeLibraryLeftEmpty, Certainty::Inferred, false},
    {kProblemMissingMuiReference, Certainty::Direct, true},
    {kProblemShellExtension, Certainty::Direct, true},
    {kProblemShellExtensionClassRemoved, Certainty::Inferred, true},
    {kProblemSoundEvent, Certainty::Direct, true},
    {kProblemStartMenu, Certainty::Direct, true},
    {kProblemDesktop, Certainty::Direct, true},
};
inline constexpr std::size_t kProblemKindCount = std::size(ProblemKinds);

} // namespace mendrake
