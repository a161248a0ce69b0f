// The analysis and the fix as one object that runs them on a worker thread, so that its owner
// (the window) keeps answering: the analysis one category at a time, the fix in one piece. It
// owns the worker, the analysis run, the categories scanned to their end, and the fix's progress
// and result.
//
// The hand-over: a job writes only into this object (the findings of the category being
// scanned, the fix's result); the owner hears of a job's end through `onJobEnd`, called on the
// worker's thread (the window posts itself a message from there), and then takes the end with
// TakeEnded on its own thread. A category's findings join Issues there, so Issues is only ever
// touched on the owner's thread.
#pragma once

#include "engine/run/analysis_run.h"
#include "engine/run/background_job.h"
#include "engine/issue_model.h"
#include "repair/fix.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mendrake {

// Progress after the category at position `index` of `count` positions:
// min(100, index * 100 / (count - 1)) rounded to the nearest integer, halves to even.
int AnalysisProgressPosition(int index, int count);

// The categories an analysis visits, in their order (the window's tree, node by node). Each
// position is asked for only when the run comes to it, so that a mark changed during the run
// still counts for the positions it has yet to reach.
struct CategoryOrder {
    int count = 0;
    // The category at `position` when it is chosen (ticked), else null.
    std::function<const TLevel*(int position)> chosenAt;
};

// A fix and what became of each issue after it, read back from the machine.
struct FixDone {
    FixResult result;
    std::vector<AfterFix> outcome; // one per issue
};
// The whole fix (FixIssues), then ReadFixOutcome: the window's worker and the console do this
// same step.
FixDone FixAndReadOutcome(const std::vector<TItem>& issues,
                          const std::optional<std::string>& backupPath,
                          const std::function<void(int position)>& progress = {});

// What the owner needs of an analysis that has ended.
struct AnalysisEnd {
    bool nothingRan = true;               // no category was scanned
    std::size_t excluded = 0;             // findings the exclusion list kept out
    const TLevel* lastCategory = nullptr; // the category scanned last (or being scanned)
};

// A job's end, as the owner takes it.
struct JobEnd {
    enum class Kind {
        CategoryScanned, // its findings joined Issues; the next category is the owner's to start
        AnalysisStopped, // on the user's request; EndAnalysis tells the rest
        AnalysisFailed,  // a scanner's error (`error`) ended the run where it stood
        FixEnded,        // `fix` tells what it did
        FixFailed,       // the backup's error (`error`) stopped it before anything was deleted
    };
    Kind kind = Kind::CategoryScanned;
    int progress = 0; // CategoryScanned: the analysis's position after the category
    std::string error;
    FixDone fix;
};

class AnalysisAndFix {
  public:
    enum class Work { None, Analysis, Fix };

    // `onJobEnd` runs on the worker's thread after each job, however it ended. `onWorker`, when
    // given, runs each job on the worker's thread (it calls the function it gets), for what the
    // thread needs first (the window's shortcut object needs COM there).
    explicit AnalysisAndFix(std::function<void()> onJobEnd,
                            std::function<void(const std::function<void()>&)> onWorker = {});
    // Stops a running job and waits for its end (Cancel).
    ~AnalysisAndFix();
    AnalysisAndFix(const AnalysisAndFix&) = delete;
    AnalysisAndFix& operator=(const AnalysisAndFix&) = delete;

    Work Running() const { return work_; }
    bool Busy() const { return work_ != Work::None; }
    // Stops a running job, waits for its end and drops what it did: nothing runs afterwards.
    void Cancel();

    // ---- the analysis ----
    // A new run over `order` that leaves out what `exclusions` cover; no category runs yet.
    void StartAnalysis(const std::vector<std::string>& exclusions, CategoryOrder order);
    // Starts the scan of the next chosen category that has a scanner; false when none is left
    // (EndAnalysis then ends the run).
    bool ScanNextCategory();
    // The scan ends at its next registry or file-system call; the job's end says it stopped.
    void StopAnalysis();
    // The findings so far, those of the category being scanned included (Issues when no run is
    // under way); may be asked while a job runs.
    std::size_t Found() const;
    // The category being scanned, then the last one scanned; null before the first.
    const TLevel* Category() const;
    // Ends the run and tells how it went.
    AnalysisEnd EndAnalysis();
    // The categories the last run scanned to their end.
    const std::set<std::int32_t>& ScannedCategories() const { return scanned_; }

    // ---- the fix ----
    // Fixes a copy of `issues`, so that ticks changed meanwhile cannot race with it.
    void StartFix(std::vector<TItem> issues, std::optional<std::string> backupPath);
    // The fix's progress position (0 to 100); may be asked while it runs.
    int FixProgress() const { return fixProgress_.load(); }

    // ---- the end of a job ----
    bool JobEnded() const { return job_ && job_->Ended(); }
    // Takes the ended job's outcome, on the owner's thread: a category's findings join Issues
    // here. Only after JobEnded.
    JobEnd TakeEnded();

  private:
    // The analysis under way: the engine's run (what it remembers of the machine, the exclusion
    // list, the stop flag), the findings of the category being scanned, and where in the order
    // the run stands.
    struct Run {
        explicit Run(const std::vector<std::string>& exclusions) : scan(found, exclusions) {}
        // Written by the worker, taken into Issues once the category's job has ended.
        std::vector<TItem> found;
        AnalysisRun scan;
        CategoryOrder order;
        int position = 0; // the category being scanned, then the next to look at
        const TLevel* category = nullptr;
        bool nothingRan = true;
        bool stopAsked = false;
    };

    void StartJob(std::function<void()> job, StopFlag* stop);
    JobEnd CategoryEnded(const JobOutcome& outcome);

    std::function<void()> onJobEnd_;
    std::function<void(const std::function<void()>&)> onWorker_;
    Work work_ = Work::None;
    std::unique_ptr<Run> run_;
    std::set<std::int32_t> scanned_;
    std::atomic<int> fixProgress_{0}; // written by the worker
    FixDone fixed_;                   // written by the worker, read once the job has ended
    // The job on the worker thread, if any; declared last, so that it has ended before the run
    // whose stop flag it uses and the result it writes go.
    std::unique_ptr<BackgroundJob> job_;
};

} // namespace mendrake
