// The scan dispatcher, and what the shortcut scanners share with others.
#pragma once

#include "engine/run/analysis_run.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mendrake {

// Runs the scanner of one category identifier (its row of Levels) to its end as a part of
// `run`; identifiers without a scanner (groups, anything not in Levels) do nothing.
void RunScanner(std::int32_t category, AnalysisRun& run);

// The walks of the start menu and desktop scanners (engine/categories.h declares every
// category's scanner).
void ScanShellFolder(AnalysisRun& run, const std::string& shellFolderName);
void ScanShortcutFolder(AnalysisRun& run, const std::string& folder,
                        const std::string& shellFolderName);
std::string ResolveShortcut(std::string_view path);
// The four folders those walks read (Start Menu, Common Start Menu, Desktop, Common Desktop),
// as the scan reads them, each that is set, then the Start Menu and Desktop of each of `users`;
// no trailing backslash.
std::vector<std::string> ShortcutFolders(const std::vector<UserScope>& users = {});

} // namespace mendrake
