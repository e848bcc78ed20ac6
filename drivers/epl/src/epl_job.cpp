// The job around the fields, in the order its commands are sent: port and
// set-up, the form stored or recalled, the options, variable data and print
// command of each label, and the end of the job.
#include <cctype>
#include <cstdio>

#include "epl_driver.h"
#include "tg_channel.h"
#include "tg_driver_util.h"

namespace vostel {
namespace {

constexpr int kContinuousWord = 20;     // job record: continuous stock
constexpr int kFormNameLength = 8;
constexpr int kMinPitchedLength = 76;   // 7.6 mm
constexpr int kBlankTextLift = 16;      // font 1 height plus 4 dots
constexpr int kMemoryReserve = 5;
constexpr int kSmallMemory = 129;

std::string Format(const char* fmt, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string FormName(const char* label) {
    std::string name = tgchan::StripFolderAndExtension(label ? label : "");
    return name.substr(0, kFormNameLength);
}

// Progress reports only on the local ports COM1..COM4 and LPT1..LPT4.
bool LocalPort(const std::string& upper) {
    return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '1' && upper[3] <= '4';
}

}  // namespace

Driver::Driver(PortFactory& ports, Ui& ui, std::string moduleName)
    : ports_(ports), ui_(ui), moduleName_(std::move(moduleName)) {
    ParseEplOptions("", opt_);
}

void Driver::Service(int code, tg::PtrWord arg) const {
    if (service_) service_(code, arg);
}

bool Driver::Write(const std::string& bytes) {
    if (abort_ || writeError_ || !port_ || !port_->IsOpen()) return false;
    if (bytes.empty()) return true;
    if (port_->Write(bytes.data(), bytes.size())) return true;
    writeError_ = true;
    if (port_->Cancelled()) abort_ = true;  // Cancel in the write-error dialog
    return false;
}

bool Driver::OpenPort(const std::string& name, const std::string& document) {
    if (!port_) {
        port_ = ports_.NewPort();
        if (!port_) return false;
    }
    port_->SetKeepOpen(keepOpen_);
    port_->SetStatusCallback(service_);
    if (port_->IsOpen()) port_->Close();
    return port_->Open(name, document, wholeLabel_);
}

void Driver::ClosePort() {
    if (port_ && port_->IsOpen()) port_->Close();
}

bool Driver::FormPending() const {
    return InPass2() && (wholeLabel_ || tooLong_ || resend_ || variableBitmap_);
}

int Driver::StartPrintLabel(const char* port, const char* label, int copies, int codePage, int speed, int density,
                            int cutCount) {
    if (opt_.noVariable) wholeLabel_ = true;
    if (abort_) return 0;
    writeError_ = false;
    refused_ = false;
    variableNumber_ = counterNumber_ = bitmapNumber_ = symbolNumber_ = 0;
    symbolChanged_ = false;
    counterMark_ = false;
    fieldOutput_ = false;
    labelStarted_ = formOpen_ = recalled_ = false;
    tooLong_ = resend_ = false;
    if (wholeLabel_) {
        variables_.clear();
        counters_.clear();
        bitmaps_.clear();
        refusedVariables_.clear();
        refusedCounters_.clear();
        formSymbols_.clear();
        formName_ = FormName(label);
    }
    pass_ = 0;
    codePage_ = codePage;
    speed_ = speed;
    density_ = density;
    copies_ = copies;
    cutCount_ = cutCount < copies ? cutCount : copies;

    std::string name = port ? port : "";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    progressAllowed_ = LocalPort(name);
    if (!OpenPort(name, label ? label : "")) {
        ClosePort();
        return 0;
    }
    bool ok = true;
    if (opt_.formVariables && !wholeLabel_) ok = RecallForm();
    if (ok && wholeLabel_ && cutCount_ == 0 && !opt_.backfeed) ok = SendLine("JB");
    if (ok && opt_.backfeed) ok = SendLine("JF");
    if (ok) SendExtraFile();
    return ok && !writeError_ ? 1 : 0;
}

void Driver::SendExtraFile() {
    if (extraFile_.empty()) return;
    tgdrv::SendFileInBlocks(extraFile_, tgdrv::kExtraFileBlock,
                            [&](const char* data, std::size_t n) { return Write(std::string(data, n)); });
}

int Driver::NextPass() {
    const int old = pass_++;
    bitmapNumber_ = counterNumber_ = variableNumber_ = symbolNumber_ = 0;
    if (old >= 2) return 0;
    if (pass_ == 2 && symbolChanged_) {
        // A symbol of the stored form changed: this label stores it anew.
        tooLong_ = true;
        symbolChanged_ = false;
    }
    bool ok = true;
    if (pass_ == 1) {
        ok = JobSetup();
    } else if (!wholeLabel_ && !tooLong_ && !resend_) {
        ok = RecallForm();
        labelStarted_ = true;
    } else {
        // Whole-label mode, or a label whose variables could not all be
        // stored: the form is stored anew from every field.
        ok = StoreForm();
    }
    return ok ? 1 : 0;
}

bool Driver::JobSetup() {
    if (!wholeLabel_ || copies_ == 0) return true;
    bool ok = SendLine("WN");
    const bool memoryLine = !opt_.noMemory && (!opt_.IsQb() || (opt_.flash && !opt_.noDownload));
    if (ok && memoryLine) {
        const int widthMm = DotsToUnits(opt_.maxWidthDots) / 10;
        const int lengthMm = DotsToUnits(labelLength_) / 10;
        const int f = opt_.dotsPer10mm <= 81 ? 8 : 12;
        const long long image = static_cast<long long>(f) * f * lengthMm * widthMm / 8 / 1024;
        const int memory = opt_.memoryKb;
        int a = memory - kMemoryReserve;
        if (image + 1 < a) a = static_cast<int>(image + 1);
        int c = memory - a - kMemoryReserve;
        if (memory < kSmallMemory) c -= 2;
        char buf[64];
        std::snprintf(buf, sizeof buf, "M%d,%d,%d", a, kMemoryReserve, c);
        ok = SendLine(buf);
    }
    if (ok) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "I8,%d,%03d", codePage_, opt_.country);
        ok = SendLine(buf);
    }
    if (ok && !opt_.noDownload && !opt_.IsQb()) ok = SendLine("GK\"*\"");
    return ok;
}

bool Driver::RecallForm() {
    if (recalled_) return true;
    recalled_ = true;
    return SendLine("") && SendLine("FR\"" + formName_ + "\"");
}

bool Driver::StoreForm() {
    if (labelStarted_) return true;
    if (!Building()) {
        labelStarted_ = true;
        return true;
    }
    bool ok = SendLine("") && SendLine("FK\"" + formName_ + "\"") && SendLine("FS\"" + formName_ + "\"");
    recalled_ = false;  // the new form is recalled after it is closed
    // A variable made of other variables is referenced through them.
    for (std::size_t i = 0; i < variables_.size();) {
        std::string data;
        if (EplCompositeData(variables_[i].dataText, variables_[i].mask, variables_[i].value, variables_, &data))
            variables_.erase(variables_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    char buf[200];
    for (std::size_t i = 0; ok && i < variables_.size(); ++i) {
        const std::string name = variables_[i].name.empty() ? std::string(" ") : EplSafeName(variables_[i].name);
        std::snprintf(buf, sizeof buf, "V%02u,%u,N,\"%s\"", static_cast<unsigned>(i),
                      static_cast<unsigned>(kMaxVariableValue), name.c_str());
        ok = SendLine(buf);
    }
    for (std::size_t i = 0; ok && i < counters_.size(); ++i) {
        const VariableEntry& c = counters_[i];
        std::snprintf(buf, sizeof buf, "C%u,%u,L,%c%d,\"%s\"", static_cast<unsigned>(i),
                      static_cast<unsigned>(c.value.size()), c.step < 0 ? '-' : '+', c.step < 0 ? -c.step : c.step,
                      EplSafeName(c.name).c_str());
        ok = SendLine(buf);
    }
    ok = ok && SendLine(inverted_ ? "ZB" : "ZT");
    if (ok && !dates_.date.empty()) ok = SendLine("TD" + dates_.date);
    if (ok && !dates_.time.empty()) ok = SendLine("TT" + dates_.time);
    ok = ok && FormLengthLine() && SendLine("R0,0");
    if (ok && speed_) ok = SendLine(Format("S%d", EplSpeedCommand(opt_, speed_)));
    ok = ok && SendLine(Format("D%d", density_));
    formOpen_ = true;
    labelStarted_ = true;
    return ok;
}

bool Driver::FormLengthLine() {
    const bool continuous = job_[kContinuousWord] != 0;
    const bool blackMark = tracking_ > 0 && !continuous && opt_.series == kSeriesTlp;
    int length = labelLength_;
    int gap = UnitsToDots(gapTenths_);
    const int offset = UnitsToDots(offsetTenths_);
    if ((opt_.model == 2 || opt_.model == 3) && !opt_.family2844 && opt_.verticalPitch) {
        const int pitch = UnitsToDots(opt_.verticalPitch);
        if (!continuous && !blackMark) {
            if (length < UnitsToDots(kMinPitchedLength)) length = UnitsToDots(kMinPitchedLength);
            else if (pitch - length > 0) length += (pitch - length) * 20 / 100;
        }
        if (pitch - length > 0) gap = pitch - length;
    }
    int q = length;
    if (opt_.family2844 && lengthCorrection_ >= 0) q -= lengthCorrection_;
    const unsigned magnitude = static_cast<unsigned>(offset < 0 ? -offset : offset);
    char buf[96];
    if (blackMark)
        std::snprintf(buf, sizeof buf, "Q%d,B%d%c%u", q, gap, offset < 0 ? '-' : '+', magnitude);
    else if (continuous)
        std::snprintf(buf, sizeof buf, "Q%d,0", 0);
    else if (offset == 0)
        std::snprintf(buf, sizeof buf, "Q%d,%d+0", q, gap);
    else
        std::snprintf(buf, sizeof buf, "Q%d,%d+%u", q, gap, magnitude);
    return SendLine(buf);
}

int Driver::PrintLabel(int count) {
    const int counterCopies = counter_.labelsPerNumber ? counter_.labelsPerNumber : 1;
    if (!labelStarted_) return 1;
    bool ok = true;
    if (formOpen_) {
        if (job_[kContinuousWord]) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "A0,%d,0,1,1,1,N,\" \"", labelLength_ - kBlankTextLift);
            ok = SendLine(buf);
        }
        ok = ok && SendLine("FE");
        formOpen_ = false;
        if (ok && !wholeLabel_) ok = RecallForm();
        recalled_ = false;
    }
    int result = count;
    if (count) {
        if (ok && wholeLabel_) ok = RecallForm();
        ok = ok && OptionsLine() && SendVariableData();
        bitmaps_.clear();
        char buf[64];
        if (counters_.empty()) std::snprintf(buf, sizeof buf, "P%d", count);
        else std::snprintf(buf, sizeof buf, "P%d,%d", count, counterCopies);
        ok = ok && SendLine(buf);
        resend_ = tooLong_;
        tooLong_ = false;
        recalled_ = false;
        result = ok ? 1 : 0;
    }
    labelStarted_ = false;
    return ok ? result : 0;
}

bool Driver::OptionsLine() {
    std::string line = "O";
    char buf[32];
    if (opt_.IsQb()) {
        if (opt_.cutter && cutCount_) {
            std::snprintf(buf, sizeof buf, "C%d", cutCount_);
            line += buf;
        }
        if (printMode_ == 1) line += "N";
        else if (printMode_) line += "P";
        if (value66_ == 0) line += "R";
        if (mediaType_ == 2) line += "D";
        if (!opt_.verifierE.empty() || !opt_.verifierV.empty()) line += opt_.verifierE + opt_.verifierV;
        else line += "F";
        return SendLine(line);
    }
    if (opt_.tearOff) line += "N";
    if (opt_.cutter && cutCount_) {
        if (line.size() > 1) line += ",";
        std::snprintf(buf, sizeof buf, "C%d", cutCount_);
        line += buf;
    }
    if (opt_.directThermal) {
        if (line.size() > 1) line += ",";
        line += "D";
    }
    return SendLine(line);
}

bool Driver::SendVariableData() {
    char buf[96];
    for (const BitmapEntry& b : bitmaps_) {
        std::snprintf(buf, sizeof buf, "GW%d,%d,%d,%d,", b.x, b.y, b.bytesPerRow, b.rows);
        if (!Write(buf) || !Write(std::string(b.bits.begin(), b.bits.end())) || !SendLine("")) return false;
    }
    if (variables_.empty() && counters_.empty()) return true;
    bool ok = SendLine("?");
    for (const VariableEntry& v : variables_) ok = ok && SendLine(v.value);
    for (const VariableEntry& c : counters_) ok = ok && SendLine(c.value);
    return ok;
}

int Driver::NextLabel() {
    wholeLabel_ = false;
    bitmapNumber_ = symbolNumber_ = 0;
    pass_ = 0;
    const int printed = PrintLabel(copies_);
    if (!resend_ && !variableBitmap_) return RecallForm() && printed ? 1 : 0;
    variables_.clear();
    counters_.clear();
    refusedVariables_.clear();
    refusedCounters_.clear();
    return printed;
}

int Driver::EndPrintLabel(int quantity) {
    const bool opened = port_ && port_->IsOpen();
    if (!fieldOutput_) {
        RECT r{10, 10, 20, 20};
        Text(&r, "", 0, 0, kFontWidthBase + 1, kFontHeightBase + 1, 102, 0, kSpacingBase, nullptr);
    }
    PrintLabel(copies_);
    if (quantity) {
        pass_ = 2;
        variables_.clear();
        counters_.clear();
        refusedVariables_.clear();
        refusedCounters_.clear();
        wholeLabel_ = true;
        StoreForm();
        RECT r{10, 10, 20, 20};
        Text(&r, "", 0, 0, kFontWidthBase + 1, kFontHeightBase + 1, kFirstPrinterFont, 0, kSpacingBase, nullptr);
        PrintLabel(quantity);
    }
    // A write that failed dropped the rest of the job, a job whose port
    // never opened printed nothing, and a refused field is missing: the host
    // must not count any of them as printed.
    const bool failed = !opened || writeError_ || abort_ || refused_;
    ClosePort();
    wholeLabel_ = false;
    pass_ = 0;
    return failed ? 0 : 1;
}

}  // namespace vostel
