#include "engine/algorithm_unit.h"

#include "engine/run/dependent_findings.h"

namespace mendrake {

void RunScanner(std::int32_t category, AnalysisRun& run) {
    for (const TLevel& level : Levels) {
        if (level.Id == category && level.Scan != nullptr) {
            level.Scan(run);
            // What this category reported may be what another category's references lead to.
            AppendDependentFindings(run);
            return;
        }
    }
}

} // namespace mendrake
