#include "repair/analysis_and_fix.h"

#include "engine/algorithm_unit.h"
#include "repair/default_ticks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace mendrake {

int AnalysisProgressPosition(int index, int count) {
    if (count <= 1) {
        return 100;
    }
    // nearbyint rounds in the current mode, to nearest with halves to even by default.
    const double exact = static_cast<double>(index) * 100.0 / static_cast<double>(count - 1);
    return std::min(100, static_cast<int>(std::nearbyint(exact)));
}

FixDone FixAndReadOutcome(const std::vector<TItem>& issues,
                          const std::optional<std::string>& backupPath,
                          const std::function<void(int position)>& progress) {
    FixDone done;
    done.result = FixIssues(issues, backupPath, progress);
    done.outcome = ReadFixOutcome(issues, done.result);
    return done;
}

AnalysisAndFix::AnalysisAndFix(std::function<void()> onJobEnd,
                               std::function<void(const std::function<void()>&)> onWorker)
    : onJobEnd_(std::move(onJobEnd)), onWorker_(std::move(onWorker)) {}

AnalysisAndFix::~AnalysisAndFix() {
    Cancel();
}

void AnalysisAndFix::Cancel() {
    job_.reset(); // asks a running job to stop, and waits for it
    run_.reset();
    work_ = Work::None;
}

void AnalysisAndFix::StartJob(std::function<void()> job, StopFlag* stop) {
    job_ = std::make_unique<BackgroundJob>(
        [job = std::move(job), onWorker = onWorker_](const StopFlag&) {
            if (onWorker) {
                onWorker(job);
            } else {
                job();
            }
        },
        onJobEnd_, stop);
}

void AnalysisAndFix::StartAnalysis(const std::vector<std::string>& exclusions,
                                   CategoryOrder order) {
    scanned_.clear();
    run_ = std::make_unique<Run>(exclusions);
    run_->order = std::move(order);
    work_ = Work::Analysis;
}

bool AnalysisAndFix::ScanNextCategory() {
    Run& run = *run_;
    for (; run.position < run.order.count; ++run.position) {
        const TLevel* level = run.order.chosenAt(run.position);
        if (!level || level->HasScanner == 0) {
            continue;
        }
        run.category = level;
        const std::int32_t category = level->Id;
        StartJob([category, &scan = run.scan] { RunScanner(category, scan); }, &run.scan.Stop());
        return true;
    }
    return false;
}

void AnalysisAndFix::StopAnalysis() {
    if (run_) {
        run_->stopAsked = true;
        run_->scan.RequestStop();
    }
}

std::size_t AnalysisAndFix::Found() const {
    return run_ ? run_->scan.Found() : Issues.size();
}

const TLevel* AnalysisAndFix::Category() const {
    return run_ ? run_->category : nullptr;
}

AnalysisEnd AnalysisAndFix::EndAnalysis() {
    const std::unique_ptr<Run> run = std::move(run_);
    work_ = Work::None;
    return {run->nothingRan, run->scan.Excluded(), run->category};
}

void AnalysisAndFix::StartFix(std::vector<TItem> issues, std::optional<std::string> backupPath) {
    fixProgress_ = 0;
    fixed_ = {};
    work_ = Work::Fix;
    StartJob(
        [this, issues = std::move(issues), backupPath = std::move(backupPath)] {
            fixed_ = FixAndReadOutcome(issues, backupPath,
                                       [this](int position) { fixProgress_ = position; });
        },
        nullptr);
}

JobEnd AnalysisAndFix::TakeEnded() {
    const JobOutcome outcome = job_->Take();
    job_.reset();
    if (work_ == Work::Analysis) {
        return CategoryEnded(outcome);
    }
    work_ = Work::None;
    JobEnd end;
    if (outcome.failed) {
        end.kind = JobEnd::Kind::FixFailed;
        end.error = outcome.error;
    } else {
        end.kind = JobEnd::Kind::FixEnded;
    }
    end.fix = std::move(fixed_);
    fixed_ = {};
    return end;
}

JobEnd AnalysisAndFix::CategoryEnded(const JobOutcome& outcome) {
    // The hand-over: the category's findings join Issues on the owner's thread.
    Run& run = *run_;
    Issues.reserve(Issues.size() + run.found.size());
    const std::size_t firstNew = Issues.size();
    std::move(run.found.begin(), run.found.end(), std::back_inserter(Issues));
    // Inferred findings of the newer kinds start unticked, and references follow what they
    // wait on.
    TickAsFound(Issues, firstNew);
    run.found.clear();
    run.nothingRan = false;
    JobEnd end;
    if (outcome.failed) {
        // A scanner's error ends the run where it stands: the issues found so far stay in
        // Issues.
        run_.reset();
        work_ = Work::None;
        end.kind = JobEnd::Kind::AnalysisFailed;
        end.error = outcome.error;
        return end;
    }
    if (outcome.stopped || run.stopAsked) {
        end.kind = JobEnd::Kind::AnalysisStopped;
        return end;
    }
    scanned_.insert(run.category->Id);
    end.kind = JobEnd::Kind::CategoryScanned;
    end.progress = AnalysisProgressPosition(run.position, run.order.count);
    ++run.position;
    return end;
}

} // namespace mendrake
