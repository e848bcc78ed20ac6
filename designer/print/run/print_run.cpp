// A print run: the quantity split into page-filling batches, each batch one
// or more driver jobs, each job its pages, passes and labels. The driver
// sees the calls in the order of the driver contract.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "run_internal.h"
#include "tg_data_links.h"
#include "tg_label_doc.h"
#include "tg_localtime.h"
#include "tg_print_output.h"
#include "tg_seam.h"
#include "tg_db_fields.h"
#include "tg_refresh.h"

namespace tgprint {
namespace {

tg::Seam<PrintRunShell> g_shell{"PrintRunShell"};
PrintRunState g_state;
int g_outputTotal = 0;

constexpr std::size_t kNameBuffer = 260;
constexpr int kLinkFailedText = 205;
constexpr int kMaxJobCopies = 0xFFFF;  // StartPrintLabel's copies word

struct RunArgs {
    std::string output, label, options;
    tg::LabelSettings settings{};
    int charTable = 0;
};

// The part of a batch the job prints.
struct JobSize {
    int quantity = 0;
    int skip = 0;
    bool moreBatches = false;  // another batch of the run follows this one
};

// The label settings in dots for the page loop.
struct PageDots {
    int x = 0, y = 0, width = 0, length = 0, pitchX = 0, pitchY = 0, columns = 1, rows = 1;
};

// Field records change in place while a job prints (values, counter label
// numbers, rectangles of fields that follow their data): every way out of
// a job puts them back.
class FieldRecordsGuard {
public:
    FieldRecordsGuard() {
        tg::ModelState& m = tg::Model();
        if (!m.tablePtr) return;
        saved_.assign(m.tablePtr, m.tablePtr + m.slotCount);
    }
    ~FieldRecordsGuard() {
        tg::ModelState& m = tg::Model();
        if (!m.tablePtr || static_cast<std::size_t>(m.slotCount) != saved_.size()) return;
        for (int i = 0; i < m.slotCount; ++i) {
            tg::FieldRecord& f = m.tablePtr[i];
            const tg::FieldRecord& was = saved_[static_cast<std::size_t>(i)];
            if (f.inUse != was.inUse || f.kind != was.kind) continue;
            f.kd = was.kd;
            f.left = was.left;
            f.top = was.top;
            f.right = was.right;
            f.bottom = was.bottom;
        }
    }
    FieldRecordsGuard(const FieldRecordsGuard&) = delete;
    FieldRecordsGuard& operator=(const FieldRecordsGuard&) = delete;

private:
    std::vector<tg::FieldRecord> saved_;
};

// The remote flags a job clears, handed back to the shell on every way out.
class RemoteFlagsAtJobEnd {
public:
    explicit RemoteFlagsAtJobEnd(PrintRunSettings& set) : set_(set) {}
    ~RemoteFlagsAtJobEnd() {
        set_.remoteNewOutput = false;
        set_.labelReopened = false;
        RunShell().StoreRemoteFlags(set_);
    }
    RemoteFlagsAtJobEnd(const RemoteFlagsAtJobEnd&) = delete;
    RemoteFlagsAtJobEnd& operator=(const RemoteFlagsAtJobEnd&) = delete;

private:
    PrintRunSettings& set_;
};

int PerPage(const tg::LabelSettings& s) { return (s.across ? s.across : 1) * (s.down ? s.down : 1); }

tg::PtrWord PackPair(int high, int low) {
    return (static_cast<tg::PtrWord>(static_cast<std::uint32_t>(high) & 0xFFFF) << 16) |
           (static_cast<std::uint32_t>(low) & 0xFFFF);
}

// The 9-byte date and time record of now.
void SendDateStamp() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    std::uint8_t record[10] = {};
    std::memcpy(record, &t.wYear, 2);
    record[2] = static_cast<std::uint8_t>(t.wMonth);
    record[3] = static_cast<std::uint8_t>(t.wDay);
    record[4] = static_cast<std::uint8_t>(t.wDayOfWeek);
    record[5] = static_cast<std::uint8_t>(t.wHour);
    record[6] = static_cast<std::uint8_t>(t.wMinute);
    record[7] = static_cast<std::uint8_t>(t.wSecond);
    QueryPtr(record, DQ_SET_DATE_INFO);
}

// A label fed from the database whose labels all show one record (the
// NOSAME count covers the quantity, so the analysis did not ask for a
// record per label) and that this run does not read per record: its
// values are taken once and held for the job.
bool JobFreezesDatabaseFields(const PrintAnalysis& analysis) {
    return !(analysis.reason & AR_DATABASE) && !LabelUsesDataLinks() && LabelHasDatabaseFields();
}

// "SKIP" over every open link; a refusal ends the job.
bool StepDataLinks() {
    PrintRunState& s = g_state;
    const int r = tg::SendSkipToLinks();
    if (r != 0) {
        // The operator was told; the program that asked learns it too: the
        // job stopped short of its quantity.
        s.linkResult = r;
        s.labelsLeft = 0;
        InterlockedExchange(&s.cancel, 1);
        InterlockedExchange(&s.abort, 1);
        return false;
    }
    JobDataLinks().CountRecord();
    return true;
}

// Labels of one page; the count drawn.
int PrintRecordLoop(const PageDots& d, int progressStep, int pageIndex) {
    PrintRunState& s = g_state;
    s.labelIndexOnPage = 0;
    int startRow = 0, startColumn = 0;
    if (pageIndex == 0 && s.skipCount > 0) {
        startRow = s.skipCount / d.columns;
        startColumn = s.skipCount % d.columns;
    }
    int drawn = 0;
    for (int row = startRow; row < d.rows; ++row) {
        for (int column = row == startRow ? startColumn : 0; column < d.columns; ++column) {
            // Each further label of the page is the links' next record.
            if (drawn > 0 && (row || column) && s.jobUsesLinks && !StepDataLinks()) return drawn;
            s.labelDrawing = true;
            const int whole = pDrawLabel(column * d.pitchX + d.x, row * d.pitchY + d.y, 0);
            s.labelDrawing = false;
            // A label the job stopped in is not one of those printed.
            if (!whole && s.abort) return drawn;
            ++drawn;
            if (s.labelsLeft <= drawn || s.abort) return drawn;
            ++s.labelIndexOnPage;
            StepRunProgress(s.cancelWindow, progressStep);
            if (!StepSsccForNextLabel()) {
                // The next serial does not fit: the labels drawn are kept,
                // nothing wrong is printed after them.
                s.ssccStopped = true;
                return drawn;
            }
        }
    }
    return drawn;
}

// The driver's page step (the copies one document carries); an identical
// job of more pages than that, or one that skips labels, stops being
// identical and then draws every page.
int PageStep(bool& identical, int pages, bool skipping) {
    int step = Query(0, DQ_MAX_COPIES);
    // StartPrintLabel carries the copies in 16 bits: a longer identical
    // job is drawn page by page rather than cut.
    if (step > kMaxJobCopies) step = kMaxJobCopies;
    if (skipping) {
        step = 1;
        if (identical && pages > 1) identical = false;
    } else {
        if (step <= 0) step = 1;
        if (!identical) step = 1;
        else if (pages > step) {
            identical = false;
            step = 1;
        }
    }
    return step;
}

// One job with the field records restored at its end; *printed is the
// count a real run on the last slot leaves for the counters, else -1.
void RunJobFields(const RunArgs& a, JobSize job, int flag, int* printed) {
    PrintRunState& s = g_state;
    PrintRunShell& shell = RunShell();
    PrintRunSettings set = shell.Settings();
    // Given back after the field records (it reloads the pictures they name).
    std::optional<RecordFieldsGuard> recordFields;
    FieldRecordsGuard restoreFields;
    // Every job ends the remote request's new output and its reopened label.
    RemoteFlagsAtJobEnd remoteFlags(set);
    const bool zeroQuantity = job.quantity == 0;
    if (zeroQuantity) job.quantity = 1;
    HWND active = GetActiveWindow();
    char target[kNameBuffer] = {}, working[kNameBuffer] = {};
    std::snprintf(target, sizeof target, "%s", a.output.c_str());
    std::snprintf(working, sizeof working, "%s", a.output.c_str());
    const bool operatorRun = !set.remoteRequest;

    int full = 1;
    if (operatorRun) {
        QueryPtr(a.options.c_str(), DQ_SET_OPTIONS);
    } else if (set.remoteNewOutput) {
        Query(0, DQ_END_JOB);
        if (set.portChanged || set.labelReopened) QueryPtr(a.options.c_str(), DQ_SET_OPTIONS);
        else full = 0;
        set.portChanged = false;
    } else if (!set.portChanged && !set.labelReopened) {
        full = 0;
    }
    Query(flag ? 1 : full, DQ_FULL_SETUP_FLAG);
    if (operatorRun || set.remoteNewOutput) {
        if (QueryPtr(working, DQ_OUTPUT_NAME) == -1) {
            // Nothing was sent: the run ends as a cancelled one, cleaned up.
            s.jobCounter = -1;
            InterlockedExchange(&s.cancel, 1);
            shell.SetCancelled(true);
            return;
        }
    }

    s.labelsLeft = job.quantity;
    s.labelsBeforeJob = s.labelsPrinted;
    s.ssccStopped = false;
    if (!set.keepCancel) InterlockedExchange(&s.abort, 0);
    s.skipCount = job.skip;
    tg::LabelSettings copy = a.settings;
    if (!copy.down) copy.down = 1;
    if (!copy.across) copy.across = 1;
    SendLabelSizesToDriver(copy);
    const RECT page = ToDots(RECT{0, 0, copy.pitchX * copy.across, copy.pitchY * copy.down});
    Query(static_cast<int>(PackPair(page.right, page.bottom)), DQ_SET_PAGE_SIZE);

    PageDots d;
    const RECT box = ToDots(RECT{copy.originX, copy.originY, copy.width, copy.height});
    const RECT pitch = ToDots(RECT{0, 0, copy.pitchX, copy.pitchY});
    d.x = box.left;
    d.y = box.top;
    d.width = box.right;
    d.length = box.bottom;
    d.pitchX = pitch.right;
    d.pitchY = pitch.bottom;
    d.columns = copy.across;
    d.rows = copy.down;
    const int perPage = d.columns * d.rows;

    PrintJobParams params{};
    params.rows = copy.down;
    params.columns = copy.across;
    params.horizontalPitch = d.pitchX;
    params.verticalPitch = d.pitchY;
    params.horizontalOffset = d.x;
    params.verticalOffset = d.y;
    params.cutAtEnd = set.cutAtEnd ? 1 : 0;
    params.marker = kPrintJobMarker;
    params.cutInterval = set.cutInterval * copy.down * copy.across;
    params.quantity = job.quantity;
    // The label's own continuous flag decides offsets 20 to 35.
    params.continuous = (copy.flags & kLabelContinuous) ? 1 : 0;
    SendLabelParamsToDriver(&params);

    // The recalculation a counter's value starts on every label is needed
    // only when some field follows others.
    s.linkedFields = LabelHasLinkedFields();
    bool identical = AllLabelsIdentical() != 0;
    const int analysed = AnalyseLabelForPrint(copy, 1);
    const int pages = (job.quantity + perPage - 1) / perPage;
    if (!s.cancelWindow) CreatePrintCancelWindow(active ? active : shell.MainWindow());
    InterlockedExchange(&s.abort, 0);
    s.doneCount = 0;
    if (!identical && analysed) identical = true;
    // Fields fed by database links: the links open and start at the first
    // record, or the job does not start.
    s.jobUsesLinks = false;
    bool linksFailed = false, restoreOwed = false;
    if (JobFreezesDatabaseFields(s.analysis)) {
        // Every label shows the one record: its values are taken now and
        // held fixed for the job.
        const PrintAnalysis analysis = s.analysis;
        tg::RefreshVariableFieldsForced(flag ? 1 : full);
        s.analysis = analysis;
        tg::RecalcLinkedFields(0);
        FreezeDatabaseFields();
        restoreOwed = true;
    } else if (LabelUsesDataLinks()) {
        PrintDataLinks& links = JobDataLinks();
        if (links.OpenPrintLinks()) {
            s.jobUsesLinks = true;
            recordFields.emplace(true);
            linksFailed = !links.GotoTop();
        } else {
            linksFailed = true;
        }
        identical = false;
    }
    s.labelsDiffer = !identical;

    const tg::StockPart& stock = tg::Model().links.stock;
    const bool printMode = shell.InPrintMode();
    if (flag || !((!operatorRun && !set.remoteNewOutput) || (operatorRun && printMode && s.extraFileSent))) {
        char extra[sizeof stock.extraFile + 1] = {};
        std::memcpy(extra, stock.extraFile, sizeof stock.extraFile);
        QueryPtr(extra, DQ_SET_EXTRA_FILE);
    }
    SendDateStamp();
    Query(stock.mediaTracking, DQ_SET_MEDIA_TRACKING);
    Query(stock.printMode, DQ_SET_PRINT_MODE);
    Query(stock.mediaType, DQ_SET_MEDIA_TYPE);
    Query(stock.offset138, DQ_SET_GAP_LENGTH);
    Query(stock.offset136, DQ_SET_LABEL_OFFSET);
    s.linkResult = 0;
    if (Query(0, DQ_USES_PRINT_BANDS) && stock.setting135) {
        BandLayout bands;
        bands.rows = d.rows;
        bands.columns = d.columns;
        bands.pitchX = d.pitchX;
        bands.pitchY = d.pitchY;
        bands.length = d.length;
        bands.x = d.x;
        bands.y = d.y;
        ComputePrintBands(bands);
    }
    Query(static_cast<int>(PackPair(stock.offset138, stock.offset136)), DQ_SET_GAP_OFFSET_PAIR);
    s.keepsBitmaps = Query(0, DQ_KEEPS_BITMAPS);
    NoteHeldPictures(flag || full);

    // An identical job of more pages than one document may carry is drawn
    // page by page: decided before the start, so that the driver is not
    // also told to repeat every page.
    int step = 0;
    const bool stepKnown = identical && pages > 1;
    if (stepKnown) step = PageStep(identical, pages, job.skip != 0);
    const int copies = identical ? pages : 1;
    const int progressStep = identical ? pages : 1;
    int labelsInJob = (identical ? 1 : pages) * perPage;
    if (labelsInJob > job.quantity) labelsInJob = job.quantity;
    const int passes = Query(0, DQ_PASS_COUNT);
    g_outputTotal = CountPrintableFields() * labelsInJob * (passes > 1 ? passes : 1);
    SetOutputCallTotal(g_outputTotal);
    ResetOutputCallCounter();
    const int total = identical && set.noSameCount <= 1 ? 1 : job.quantity;
    ShowPrintProgress(s.cancelWindow, s.doneCount, total, 1, 1);

    const int width = tg::PageLengthFromCombined(d.width);
    const int trailerRows = SheetJobFeedsNoTrailer() ? 0 : set.blankAfterJob / perPage;
    const int cutRows = set.cutInterval / perPage;
    bool failed = false;
    int drawnTotal = 0;  // labels drawn by this job's pages
    if (linksFailed) {
        failed = true;
    } else if (!StartSsccNumbering()) {
        s.ssccStopped = true;
        failed = true;
    } else if (!DrvStartPrintLabel(working, a.label.c_str(), zeroQuantity ? 0 : copies, d.length, width, a.charTable,
                            copy.speed, copy.density, cutRows)) {
        failed = true;
    } else {
        ResetScheduledCounters();
        InterlockedExchange(&s.cancel, 0);
        InterlockedExchange(&s.abort, 0);
        const bool perPageJobs = s.analysis.perPageJobs && operatorRun;
        // The batches of one run go to one output: a file port the next
        // batch opened anew would lose what this one wrote.
        if (perPageJobs || job.moreBatches) Query(1, DQ_KEEP_CHANNEL_OPEN);
        if (job.moreBatches) s.channelKept = true;
        if (!stepKnown) step = PageStep(identical, pages, job.skip != 0);
        bool jobEnded = false;
        // A page end the driver answered 0 lost labels: the job stops.
        bool refused = false;
        int drawnInJob = 0;
        for (int pageIndex = 0; pageIndex < pages && !jobEnded; pageIndex += step) {
            s.pageIndex = (pageIndex == 0 && !operatorRun && !set.remoteNewOutput) ? -1 : pageIndex;
            if (pageIndex > 0) {
                if (perPageJobs) {
                    if (!DrvEndPrintLabel(0)) {
                        refused = true;
                        break;
                    }
                    // Each further job writes a temporary file of the user's
                    // temporary folder, added to the target at its end.
                    if (set.printToFile && std::strcmp(working, target) != 0) AppendPrintFile(target, working);
                    if (set.printToFile) {
                        const std::string temp = NewTemporaryPrintFile();
                        if (temp.empty()) break;
                        std::snprintf(working, sizeof working, "%s", temp.c_str());
                    }
                    if (!DrvStartPrintLabel(working, a.label.c_str(), 1, d.length, width, a.charTable, copy.speed,
                                            copy.density, cutRows))
                        break;
                } else if (!DrvNextLabel()) {
                    refused = true;
                    break;
                }
                s.doneCount += step;
                if (s.doneCount > job.quantity) s.doneCount = job.quantity;
                ShowRunProgress(s.cancelWindow, s.doneCount, total, d.columns * step, d.rows);
            }
            if (s.abort) break;
            int drawn = 0;
            if (DrvGetCapabilities() & DC_JOB_OPEN) {
                // Every pass numbers the same labels, and counts them once:
                // the window's count goes on from where the page began.
                const SsccPassState ssccPass = SaveSsccForPasses();
                const int shownAtPage = s.counterShown;
                for (;;) {
                    const int pass = Query(0, DQ_NEXT_PASS);
                    if (pass < 0) { jobEnded = true; break; }
                    if (pass == 0) break;
                    RestoreSsccForPass(ssccPass);
                    s.counterShown = shownAtPage;
                    if (OutputCallCount() >= OutputCallTotalForRun()) ResetOutputCallCounter();
                    drawn = PrintRecordLoop(d, progressStep, pageIndex);
                    if (s.abort) break;
                }
            } else {
                drawn = PrintRecordLoop(d, progressStep, pageIndex);
            }
            drawnInJob += drawn;
            if (s.abort || identical || jobEnded || s.ssccStopped) break;
            if (s.labelsLeft > drawn) {
                s.labelsLeft -= drawn;
                s.labelsPrinted += drawn;
                if (s.jobUsesLinks && !StepDataLinks()) break;
            } else {
                s.labelsLeft = 0;
                s.labelsPrinted += drawn;
                break;
            }
        }
        if ((perPageJobs || s.channelKept) && !job.moreBatches) {
            Query(0, DQ_KEEP_CHANNEL_OPEN);
            s.channelKept = false;
        }
        drawnTotal = drawnInJob;
        // A driver told to drop its label may answer the end of an aborted
        // job with a failure: the run was stopped on purpose, and says so.
        if (!DrvEndPrintLabel(trailerRows) && !s.abort) refused = true;
        if (refused) {
            // Not counted as printed: the operator, or the program that
            // asked, learns that the job stopped.
            failed = true;
            if (operatorRun) shell.ReportDriverRefusal(a.output);
        } else {
            // A job the printer repeats prints its quantity from one drawing.
            const bool repeated = identical && !s.abort && !jobEnded;
            // The next batch's counters go on from the labels the printer made.
            if (repeated) s.labelsPrinted = s.labelsBeforeJob + job.quantity;
            shell.CountPrintedLabels(repeated ? (zeroQuantity ? 0 : job.quantity) : drawnInJob);
        }
        if (set.printToFile && std::strcmp(working, target) != 0) AppendPrintFile(target, working);
    }
    if (failed) {
        s.jobCounter = -1;
        InterlockedExchange(&s.cancel, 1);
        InterlockedExchange(&s.abort, 1);
        shell.SetCancelled(true);
    }
    if (s.cancel) shell.SetCancelled(true);
    if (!failed) FinishSsccNumbering();
    if (s.ssccStopped) {
        shell.ReportSsccOverflow();
        // The rest of the run, and the batches after it, stay unprinted.
        InterlockedExchange(&s.cancel, 1);
        shell.SetCancelled(true);
    }
    if (s.jobUsesLinks) JobDataLinks().ClosePrintLinks();
    s.jobUsesLinks = false;
    if (restoreOwed) RestoreDatabaseFields();
    if (!set.keepCancel) DestroyPrintCancelWindow();
    HWND main = shell.MainWindow();
    if (main && IsWindow(main)) {
        EnableWindow(main, TRUE);
        SetFocus(main);
    }
    if (!set.keepCancel) InterlockedExchange(&s.abort, 0);
    if (!set.testPrint && set.lastSlot && !failed)
        *printed = zeroQuantity ? 0 : s.ssccStopped ? drawnTotal : job.quantity;
    if (printMode) s.extraFileSent = true;
    if (main && IsWindow(main) && !IsIconic(main)) InvalidateRect(main, nullptr, FALSE);
}

void RunPrintJob(const RunArgs& a, JobSize job, int flag) {
    int printed = -1;
    RunJobFields(a, job, flag, &printed);
    // The field shows the serial its next label takes. A sheet page's
    // copies are fixed: the label itself, with its counters and its file,
    // is not the table that printed.
    if (!SheetPageStandsIn()) ShowNextSscc();
    if (printed < 0 || SheetPageStandsIn()) return;
    // The counters continue from where this run left them.
    PrintRunShell& shell = RunShell();
    const bool kept = UpdateEntryWindowText(printed) != 0;
    if ((g_state.analysis.ssccPresent && printed) || kept) shell.RewriteLabelFile();
    tg::RecalcLinkedFields(1);
    shell.RunFinished(printed);
}

}  // namespace

void RunSheetJob(const std::string& output, const std::string& label, int charTable, const std::string& options,
                 const tg::LabelSettings& layout, int quantity, int flag) {
    RunArgs a;
    a.output = output;
    a.label = label;
    a.options = options;
    a.settings = layout;
    a.charTable = charTable;
    RunPrintJob(a, JobSize{quantity, 0}, flag);
}

namespace {

void PreparePrintBatch(const RunArgs& a, JobSize job, int flag) {
    PrintRunState& s = g_state;
    PrintRunShell& shell = RunShell();
    tg::UppercaseDriverFontTexts();
    s.alwaysDownloadFonts = Query(0, DQ_ALWAYS_DOWNLOAD_FONTS);
    if (s.cancel) return;
    if (s.jobCounter == -1) {
        s.jobCounter = 0;
        return;
    }
    shell.TurnLabelOrientationInverse();
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR before = SetCursor(wait);
    if (!s.savedCursor && before != wait) s.savedCursor = before;
    RunArgs turned = a;
    turned.settings = tg::Model().settings;
    tg::RecalcLinkedFields(0);
    s.batchInProgress = true;
    ++s.jobCounter;
    const bool changed = shell.LabelChanged();
    PrintRunSettings set = shell.Settings();
    const bool sheets = (turned.settings.across > 1 || turned.settings.down > 1) &&
                        job.quantity <= set.noSameCount && set.remoteRequest && !LabelHasCounters();
    if (!sheets) {
        RunPrintJob(turned, job, flag);
    } else {
        // Other programs' small requests are gathered onto sheet pages.
        SheetRequestStarts();
        for (;;) {
            tg::RefreshVariableFieldsForced(0);
            tg::LabelSettings layout = turned.settings;
            int quantity = job.quantity;
            if (!SheetPrintPrepare(&layout, &quantity, set.portChanged, turned.output, turned.label,
                                   turned.charTable, turned.options))
                break;
            if (!SheetPageReady()) {
                RunPrintJob(turned, job, flag);
                break;
            }
            RunPreparedSheetPage(quantity);
            if (s.cancel) {
                SheetPrintDropPage();
                break;
            }
            if (!SheetPrintRestore()) break;
            set = shell.Settings();
            set.portChanged = false;
            shell.StoreRemoteFlags(set);
            job.quantity = 0;
        }
    }
    shell.SetLabelChanged(changed);
    if (!shell.Settings().keepCancel) RestoreSavedPrintCursor();
    s.batchInProgress = false;
    tg::RecalcLinkedFields(0);
    UpdateCounterFields();
    shell.TurnLabelOrientation();
}

// The names of the printable fields no output routine of this run prints,
// joined by ", ".
std::string UnprintableFieldNames(const std::string& options) {
    const tg::ModelState& m = tg::Model();
    std::string names;
    if (!m.tablePtr) return names;
    const auto stripeOrRfid = [](const tg::FieldRecord& f) {
        return f.inUse && !IsDisabled(f) && (f.kind == tg::kKindMagstripe || f.kind == tg::kKindRfid);
    };
    // The driver learns the slot's options (its model, an RFID encoder say)
    // before it is asked whether it writes them.
    if (std::any_of(m.tablePtr, m.tablePtr + m.slotCount, stripeOrRfid)) QueryPtr(options.c_str(), DQ_SET_OPTIONS);
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || IsDisabled(f) || !StripeOrRfidUnprintable(f)) continue;
        const std::string name = Slot(f.kd.common.name);
        names += (names.empty() ? "" : ", ") + (name.empty() ? std::string("(unnamed)") : name);
    }
    return names;
}

void PrintLabelBatches(const RunArgs& a) {
    PrintRunState& s = g_state;
    PrintRunSettings set = RunShell().Settings();
    // Named for another program's run too, as a refused record is: its
    // requests are still answered while the note is up.
    const std::string unprintable = UnprintableFieldNames(a.options);
    if (!unprintable.empty()) RunShell().ReportUnprintableFields(unprintable);
    if (!set.appendToFile && a.output != s.previousOutput) {
        s.previousOutput = a.output;
        // Another program's run on a port other than its last one starts
        // the printer's format in full there.
        if (set.remoteRequest) {
            set.portChanged = set.remoteNewOutput = true;
            RunShell().StoreRemoteFlags(set);
        }
    }
    tg::ResetDriverFontCache(0);
    s.labelsPrinted = 0;
    RunShell().LogPrint(set.quantity, a.label.c_str(), a.output.c_str(), a.settings.width, a.settings.height);
    const int perPage = PerPage(a.settings);
    // Another program's run is split as the operator's: a last row of
    // fewer labels is a job of its own, so that the row's other positions
    // do not repeat what the row before held.
    if (perPage == 1) {
        PreparePrintBatch(a, JobSize{set.quantity, set.skipCount}, 0);
        return;
    }
    int quantity = set.quantity;
    int skip = set.skipCount >= perPage ? set.skipCount % perPage : set.skipCount;
    const int first = skip > 0 ? std::min(perPage - skip, quantity) : 0;
    const int remainder = (quantity - first) % perPage;
    const int whole = quantity - first - remainder;
    // A driver told to keep its channel for a batch that then did not run
    // lets it go when the run ends.
    struct ReleaseKeptChannel {
        ~ReleaseKeptChannel() {
            if (!g_state.channelKept) return;
            g_state.channelKept = false;
            Query(0, DQ_KEEP_CHANNEL_OPEN);
            Query(0, DQ_CLOSE_CHANNEL);
        }
    } releaseKept;
    if (skip > 0) {
        PreparePrintBatch(a, JobSize{first, skip, whole + remainder > 0}, 0);
        if (s.cancel) return;
        quantity -= first;
        if (quantity <= 0) return;
    }
    if (remainder == 0) {
        PreparePrintBatch(a, JobSize{quantity, 0}, s.pendingRemainder ? 1 : 0);
        s.pendingRemainder = false;
    } else {
        if (whole) PreparePrintBatch(a, JobSize{whole, 0, true}, s.pendingRemainder ? 1 : 0);
        s.pendingRemainder = false;
        if (!s.cancel) {
            // The remainder's counters go on from the batches before it.
            PreparePrintBatch(a, JobSize{remainder, 0}, 1);
            s.pendingRemainder = true;
        }
    }
    if (s.labelsPrinted) {
        s.labelsPrinted = 0;
        tg::RecalcLinkedFields(1);
    }
}

}  // namespace

int OutputCallTotalForRun() { return g_outputTotal; }

void ZeroCounterDigits(char* value, const std::string& mask) {
    const std::size_t n = std::min(std::strlen(value), mask.size());
    for (std::size_t i = 0; i < n; ++i)
        if (mask[i] == '^' || mask[i] == '\\') value[i] = '0';
}

std::string NewTemporaryPrintFile() {
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    const DWORD n = GetTempPathA(sizeof folder, folder);
    if (!n || n >= sizeof folder || !GetTempFileNameA(folder, "tg", 0, name)) return {};
    return name;
}

bool AppendPrintFile(const char* target, const char* source) {
    HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    bool whole = false;
    if (in != INVALID_HANDLE_VALUE) {
        HANDLE out = CreateFileA(target, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            whole = true;
            char block[4096];
            DWORD got = 0, put = 0;
            while (whole && ReadFile(in, block, sizeof block, &got, nullptr) && got)
                whole = WriteFile(out, block, got, &put, nullptr) && put == got;
            CloseHandle(out);
        }
        CloseHandle(in);
    }
    if (whole) DeleteFileA(source);
    else RunShell().ReportAppendFailure(target, source);
    return whole;
}

void SetPrintRunShell(PrintRunShell* shell) { g_shell.Install(shell); }
PrintRunShell& RunShell() { return *g_shell; }
PrintRunState& RunState() { return g_state; }
void ResetRunState() {
    DestroyPrintCancelWindow();
    g_state = PrintRunState{};
}

void SendLabelParamsToDriver(PrintJobParams* p) {
    const tg::StockPart& stock = tg::Model().links.stock;
    p->gap = stock.offset138;
    p->gapOffset = stock.offset136;
    p->skipLabel = stock.setting140 == 0 ? 1 : 0;
    p->tubeDiameter = stock.tubeDiameter;
    p->tubeLength = stock.tubeLength;
    p->tubeLabelPosition = stock.tubePosition;
    QueryPtr(p, DQ_SET_JOB);
    Query(stock.setting135, DQ_SET_FOIL_SAVER);
    Query(stock.setting140, DQ_SET_HEAD_PRESSURE);
    Query(stock.setting144, DQ_SET_THERMAL_PAPER);
    Query(stock.setting145, DQ_SET_SKIP_SPEED);
    Query(stock.flip, DQ_SET_ORIENTATION);
    Query(stock.doubleCut, DQ_SET_DOUBLE_CUT);
    if (static_cast<unsigned>(Query(0, DQ_CAPABILITIES2)) & DC2_GAP_QUERY)
        Query(static_cast<int>(PackPair(stock.offset136, stock.offset138)), DQ_SET_GAP_AND_OFFSET);
}

void ResetScheduledCounters() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || !RunShell().CounterResetDue()) return;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse) continue;
        if (f.kind == tg::kKindCounterText && (f.kd.text.options & kCounterResetScheduled)) {
            ZeroCounterDigits(f.kd.text.value, Slot(f.kd.text.mask));
            f.kd.text.counterLabelNumber = 0;
        } else if (f.kind == tg::kKindCounterBarcode && (f.kd.barcode.counterOptions & kCounterResetScheduled)) {
            ZeroCounterDigits(f.kd.barcode.value, Slot(f.kd.barcode.mask));
            f.kd.barcode.counterLabelNumber = 0;
        }
    }
}

void PrintLabels(const char* output, const char* labelName, tg::LabelSettings settings, int charTable,
                 const char* options) {
    RunArgs a;
    a.output = output ? output : "";
    a.label = labelName ? labelName : "";
    a.options = options ? options : "";
    a.settings = settings;
    a.charTable = charTable;
    PrintRunState& s = g_state;
    s.printing = true;
    // A remainder batch of an earlier run must not mark this run's first batch.
    s.pendingRemainder = false;
    InterlockedExchange(&s.cancel, 0);
    s.jobCounter = 0;
    ForgetSymbolFits();
    PrintLabelBatches(a);
    s.printing = false;
    s.labelsPrinted = 0;
}

}  // namespace tgprint
