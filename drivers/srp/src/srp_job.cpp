// The job around the field list: set-up, recording, the print step with its
// template, variables and counters, and the end of the job. Lines are
// written in the order the printer receives them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "srp_driver.h"
#include "srp_format.h"

namespace pelo {
namespace {

// Name of the one template the driver keeps in the printer.
const char kTemplateName[] = "'Tagmro'";

// Progress is reported only on local serial and parallel ports.
bool IsLocalPort(const std::string& upper) {
    std::string p = upper;
    if (!p.empty() && p.back() == ':') p.pop_back();
    return p.size() == 4 && (p.compare(0, 3, "COM") == 0 || p.compare(0, 3, "LPT") == 0) && p[3] >= '1' &&
           p[3] <= '4';
}

bool IsTextOrBarcode(const SrpFieldRecord& rec) {
    return rec.kind == FieldKind::kText || rec.kind == FieldKind::kBarcode;
}

bool IsSymbol(const SrpFieldRecord& rec) {
    return rec.kind == FieldKind::kBarcode &&
           (rec.type == NS_PDF417 || rec.type == NS_QRCODE || rec.type == NS_MAXICODE);
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

MaskRun RunOfMask(char c, const std::string& text, const std::string& mask) {
    MaskRun run;
    if (text.empty() || mask.empty()) return run;
    const std::size_t first = mask.find(c);
    if (first == std::string::npos) return run;
    std::size_t last = first;
    while (last + 1 < mask.size() && mask[last + 1] == c) ++last;
    run.first = static_cast<int>(first);
    run.last = static_cast<int>(last);
    const std::size_t from = std::max(first, last + 1 > kLongestRun ? last + 1 - kLongestRun : 0);
    if (from < text.size()) run.chars = text.substr(from, std::min(last + 1, text.size()) - from);
    return run;
}

std::string CounterExpression(const std::string& text, const std::string& mask, int counterNumber) {
    const MaskRun run = RunOfMask('^', text, mask);
    const std::size_t first = mask.find('^');
    std::string out;
    const std::string before = text.substr(0, std::min(first, text.size()));
    if (first != 0 && !before.empty()) out += Quoted(before);
    if (run.length() > 0) {
        out += Format("C%d", counterNumber - 1);
        const std::size_t after = static_cast<std::size_t>(run.last) + 1;
        if (after < text.size()) out += Quoted(text.substr(after));
    }
    return out;
}

Driver::Driver(std::unique_ptr<Port> port, Screen& screen) : port_(std::move(port)), screen_(screen) {
    ParseOptions("", cfg_);
    fields_.reserve(kMaxFields);
}

bool Driver::Put(const void* data, std::size_t length) {
    if (writeFailed_ || abort_ || !port_ || !port_->IsOpen()) return false;
    if (!port_->Write(data, length)) {
        // The channel has shown its write error; the rest of the job is dropped
        // and EndPrintLabel tells the host. The operator's Cancel stops the job.
        writeFailed_ = true;
        if (port_->Cancelled()) abort_ = 1;
        return false;
    }
    return true;
}

void Driver::ResetNumbering() {
    fieldNumber_ = 0;
    variableCount_ = 0;
    counterCount_ = 0;
}

void Driver::ReleaseChannel() {
    if (port_ && port_->IsOpen()) port_->Close();
}

int Driver::StartPrintLabel(const char* port, const char* document, int copies, int length, int width,
                            int codePage, int speed, int density, int cutCount) {
    // Images an unfinished job left in the printer.
    if (cfg_.flash && downloadMark_ && port_ && port_->IsOpen()) SendLine("ID*");
    ReleaseChannel();

    cutCount_ = cutCount;
    copies_ = copies;
    codePage_ = codePage;
    jobLength_ = length;
    jobWidth_ = width;
    downloadMark_ = false;
    imageNumber_ = 0;
    ResetNumbering();
    counterMark_ = false;
    abort_ = 0;
    writeFailed_ = false;
    refused_ = false;

    portName_ = port ? port : "";
    for (char& c : portName_) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    labelName_ = document ? document : "";
    progressAllowed_ = IsLocalPort(portName_);
    if (!port_) return 0;
    port_->SetKeepOpen(keepOpen_);
    port_->SetStatusCallback(service_);
    if (!port_->Open(portName_, "PELO", templateMode_)) return 0;
    if (!templateMode_) return 1;
    if (!SendSetup(speed, density)) {
        ReleaseChannel();
        return 0;
    }
    return 1;
}

bool Driver::SendSetup(int speed, int density) {
    bool ok = SendLine("CB");
    ok = ok && SendLine(cfg_.doubleBuffering ? "SB1" : "SB0");
    if (speed != 0) ok = ok && SendLine(Format("SS%d", speed > 4 ? 2 : speed - 1));
    ok = ok && SendLine(Format("SD%d", density >= 1 && density <= 20 ? density - 1 : 20));
    ok = ok && SendLine(Format("SW%d", jobWidth_));
    std::string length;
    if (jobContinuous_) length = Format("SL%d,0,C", jobLength_);
    else if (mediaTracking_ == 1) length = Format("SL%d,%d,G", jobLength_, gapDots_);
    else if (mediaTracking_ == 2) length = Format("SL%d,0,B,%d", jobLength_, gapDots_);
    else length = Format("SL%d,%d,C", jobLength_, 30);
    ok = ok && SendLine(length);
    if (cfg_.mediaTypes && mediaType_) ok = ok && SendLine(Format("ST%c", mediaType_ == 1 ? 't' : 'd'));
    ok = ok && SendLine(Format("SM%d,%d", jobOffsetX_, jobOffsetY_));
    ok = ok && SendLine("SOT");
    ok = ok && SendLine(Format("CS%d,%d", codePage_ & 0xFF, cfg_.charset));
    return ok && SendLine("\r\n");
}

int Driver::NextLabel() {
    const int printed = PrintLabel(1);
    ResetNumbering();
    templateMode_ = false;
    return printed;
}

int Driver::EndPrintLabel(int /*trailer*/) {
    PrintLabel(copies_);
    templateMode_ = false;
    // Stored images go with the job that stored them.
    if (cfg_.flash && downloadMark_) SendLine("ID*");
    downloadMark_ = false;
    // A refused field is missing from the labels: the job failed as well.
    const bool failed = writeFailed_ || abort_ || refused_;
    ReleaseChannel();
    return failed ? 0 : 1;
}

bool Driver::HoldsTemplateFields() const {
    for (const SrpFieldRecord& rec : fields_) {
        if (IsTextOrBarcode(rec) && (rec.counter || rec.variable)) return true;
        if (rec.kind == FieldKind::kImage && rec.variable) return true;
    }
    return false;
}

int Driver::PrintLabel(int quantity) {
    if (abort_) quantity = 0;
    if (quantity == 0) return 0;
    // A symbol whose data changes cannot be a template variable: such a label
    // goes whole every time.
    bool varyingSymbol = false;
    for (const SrpFieldRecord& rec : fields_) varyingSymbol = varyingSymbol || (IsSymbol(rec) && rec.variable);
    if (cfg_.flash && HoldsTemplateFields() && !varyingSymbol) {
        if (templateMode_) {
            SendLine("\r\nTD*\r\n");
            SendLine(std::string("TS") + kTemplateName);
            EmitFields(true);
            SendLine("TE\r\n");
        }
        SendLine(std::string("TR") + kTemplateName + "\r\n");
        SendValues();
    } else {
        EmitFields(false);
    }
    if (cfg_.cutter) SendLine(cutCount_ ? Format("CUT%c,%d", 'y', cutCount_) : std::string("CUTn"));
    const bool ok = SendLine(Format("P%d\r\n", quantity));
    return ok ? 1 : 0;
}

void Driver::EmitCounterDefinitions(bool inTemplate) {
    for (const SrpFieldRecord& rec : fields_) {
        if (!IsTextOrBarcode(rec) || !rec.counter) continue;
        const MaskRun run = RunOfMask('^', rec.text, rec.mask);
        if (run.chars.empty()) continue;
        const int step = rec.counterDescription.increment;
        const char sign = step < 0 ? '-' : '+';
        const int digit = std::abs(step) % 10;
        const int digits = static_cast<int>(run.chars.size());
        if (inTemplate)
            SendLine(Format("SC%d,%d,N,%c%d", rec.counterNumber - 1, digits, sign, digit));
        else
            SendLine(Format("AC%d,%d,%c%d,'%s'", rec.counterNumber - 1, digits, sign, digit, run.chars.c_str()));
    }
}

void Driver::EmitFields(bool inTemplate) {
    emittedVariables_ = 0;
    EmitCounterDefinitions(inTemplate);
    for (const SrpFieldRecord& rec : fields_) {
        if (abort_ || writeFailed_) break;
        EmitRecord(rec, inTemplate);
    }
}

std::string Driver::VariableExpression(const SrpFieldRecord& rec) {
    const int number = emittedVariables_++;
    const MaskRun run = RunOfMask('_', rec.text, rec.mask);
    // A Code 39 value goes with its start and stop characters.
    const int framing = (rec.kind == FieldKind::kBarcode && rec.type == BC_CODE39) ? 2 : 0;
    auto define = [&](int length) {
        SendLine(number < 10 ? Format("SV0%d,%d,N", number, length + framing)
                             : Format("SV%d,%d,N", number, length + framing));
    };
    const std::string reference = number < 10 ? Format("V0%d", number) : Format("V%d", number);
    if (run.length() == 0) {
        define(static_cast<int>(rec.text.size()));
        return reference;
    }
    define(std::min(run.length(), static_cast<int>(kLongestRun)));
    std::string out;
    const std::string before = rec.text.substr(0, std::min(static_cast<std::size_t>(run.first), rec.text.size()));
    if (!before.empty()) out += Quoted(before);
    out += reference;
    const std::size_t after = static_cast<std::size_t>(run.last) + 1;
    if (after < rec.text.size()) out += Quoted(rec.text.substr(after));
    return out;
}

std::string Driver::DataPart(const SrpFieldRecord& rec, const std::string& fixedData, bool inTemplate) {
    if (rec.counter) return "," + CounterExpression(rec.text, rec.mask, rec.counterNumber);
    if (rec.variable && inTemplate && emittedVariables_ < kMaxVariables) return "," + VariableExpression(rec);
    return "," + Quoted(fixedData);
}

void Driver::SendValues() {
    if (variableCount_ == 0 && counterCount_ == 0) return;
    SendLine("?");
    for (const SrpFieldRecord& rec : fields_) {
        if (!IsTextOrBarcode(rec) || !(rec.counter || rec.variable)) continue;
        const MaskRun run = RunOfMask(rec.counter ? '^' : '_', rec.text, rec.mask);
        const bool whole = run.length() == 0;
        std::string value = whole ? rec.text : run.chars;
        if (!rec.counter && rec.kind == FieldKind::kBarcode && rec.type == BC_CODE39) value = "*" + value + "*";
        SendLine(value);
    }
}

Driver::Recording Driver::BeginField(FieldKind kind, bool noCounter, bool findFixed) {
    bool counter = counterMark_;
    bool variable = variableMark_;
    counterMark_ = variableMark_ = false;
    if (noCounter && counter) {
        // The printer counts only texts and barcodes; the value changes like a variable's.
        counter = false;
        variable = true;
    }
    int counterNumber = 0, variableNumber = 0;
    if (counter) {
        if (counterCount_ < kMaxCounters) counterNumber = ++counterCount_;
        else counter = false;
    } else if (variable) {
        if (variableCount_ < kMaxVariables) variableNumber = variableCount_++;
        else variable = false;
    }
    const int number = ++fieldNumber_;
    Recording r;
    if (templateMode_) {
        if (fields_.size() >= kMaxFields) {
            r.refused = true;
            refused_ = true;  // the labels would miss this field
            return r;
        }
        fields_.emplace_back();
        SrpFieldRecord& rec = fields_.back();
        rec.number = number;
        rec.kind = kind;
        TakeAttributes(rec, counter, variable, counterNumber, variableNumber);
        r.record = &rec;
        return r;
    }
    if (!(counter || variable || findFixed)) return r;  // the template label's record is used again
    for (SrpFieldRecord& rec : fields_)
        if (rec.kind == kind && rec.number == number) r.record = &rec;
    return r;
}

int Driver::Refuse(Recording& r) {
    refused_ = true;
    if (templateMode_) {
        fields_.pop_back();  // the record this field had just been given
    } else {
        r.record->text.clear();  // the value of an earlier label is not printed again
    }
    r.record = nullptr;
    return 0;
}

void Driver::TakeAttributes(SrpFieldRecord& rec, bool counter, bool variable, int counterNumber,
                            int variableNumber) {
    rec.counter = counter;
    rec.variable = variable;
    rec.counterDescription = counter ? counterDescription_ : DriverCounterRecord{};
    rec.counterNumber = counterNumber;
    rec.variableNumber = variableNumber;
    rec.name = fieldName_;
    rec.dataText = dataText_;
    rec.mask = mask_;
}

}  // namespace pelo
