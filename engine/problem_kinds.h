// Every kind of finding the scanners make: its problem text, how sure its rule is, and whether
// it is ticked when found. The texts are written as they are into the log and the report, and
// the window shows them in its language by these constants (ui/problem_text_ids.h).
#pragma once

#include <cstddef>
#include <iterator>

namespace mendrake {

// How sure the rule of a kind of finding is: `Direct` when the entry names a file, folder or
// registration that was tested and is gone; `Inferred` when the finding follows from other
// findings (a reference to a key being removed, a key the fix leaves empty) or from a judgement
// over several values (the keys and entries of programs judged removed).
enum class Certainty { Direct, Inferred };

// The problem texts, by category. A dependent finding's text is its check's text followed by
// what it hangs on in parentheses.
inline constexpr const char* kProblemMissingSharedDll = "Missing Shared DLL";
inline constexpr const char* kProblemUnusedFileExtension = "Unused File Extension";
inline constexpr const char* kProblemUnusedFileExtensionProgramIdRemoved =
    "Unused File Extension (program id being removed)";
inline constexpr const char* kProblemUnusedFileExtensionLeftEmpty =
    "Unused File Extension (left empty by the fix)";
inline constexpr const char* kProblemMissingIcon = "Missing Icon"; // extensions and classes
inline constexpr const char* kProblemCom = "COM Issue";
inline constexpr const char* kProblemComClassRemoved = "COM Issue (class being removed)";
inline constexpr const char* kProblemInterface = "Interface Issue";
inline constexpr const char* kProblemInterfaceClassRemoved =
    "Interface Issue (class being removed)";
inline constexpr const char* kProblemInterfaceTypeLibraryRemoved =
    "Interface Issue (type library being removed)";
inline constexpr const char* kProblemOpenWith = "Open with Issue";
inline constexpr const char* kProblemOpenWithLeftEmpty = "Open with Issue (left empty by the fix)";
inline constexpr const char* kProblemApplicationPath = "Application Path Issue";
inline constexpr const char* kProblemObsoleteSoftwareKey = "Obsolete Software Key";
inline constexpr const char* kProblemRemovedProgramSoftwareKey = "Software Key of Removed Program";
inline constexpr const char* kProblemFont = "Font Issue";
inline constexpr const char* kProblemHelpFile = "Help File Issue";
inline constexpr const char* kProblemInstallerReference = "Installer Reference Issue";
inline constexpr const char* kProblemUninstallerReference = "Uninstaller Reference Issue";
inline constexpr const char* kProblemUninstallerReferenceEntryRemoved =
    "Uninstaller Reference Issue (uninstall entry being removed)";
inline constexpr const char* kProblemRemovedProgramUninstallEntry =
    "Uninstall Entry of Removed Program";
inline constexpr const char* kProblemRun = "Run Issue";
inline constexpr const char* kProblemTypeLibrary = "Type Library Issue";
inline constexpr const char* kProblemTypeLibraryLeftEmpty =
    "Type Library Issue (left empty by the fix)";
inline constexpr const char* kProblemMissingMuiReference = "Missing MUI Reference";
inline constexpr const char* kProblemShellExtension = "Shell Extension Issue";
inline constexpr const char* kProblemShellExtensionClassRemoved =
    "Shell Extension Issue (class being removed)";
inline constexpr const char* kProblemSoundEvent = "Sound Event Issue";
inline constexpr const char* kProblemStartMenu = "Start Menu Issue";
inline constexpr const char* kProblemDesktop = "Desktop Issue";

// A kind of finding: inferred kinds that the categories' first rules did not have start
// unticked, so that the user decides on them.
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
