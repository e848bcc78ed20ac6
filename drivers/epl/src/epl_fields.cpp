// Field commands: texts, barcodes, native PDF417, boxes and lines, with the
// recording of variable and counter fields in the first rendering and their
// data in the second.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "epl_driver.h"
#include "strikod.h"

namespace vostel {
namespace {

constexpr int kEplFirstFont = 1;
constexpr int kLastPrinterFont = 104;

int Rotation(int r) { return r >= 1 && r <= 3 ? r : 0; }

// The printer's origin of a field: the corner where its reading starts.
POINT Origin(const RECT& r, int rotation, bool clamp) {
    POINT p;
    switch (Rotation(rotation)) {
    case 1: p = {r.right, r.top}; break;
    case 2: p = {r.right, r.bottom}; break;
    case 3: p = {r.left, r.bottom}; break;
    default: p = {r.left, r.top}; break;
    }
    if (clamp) {
        if (p.x < 0) p.x = 0;
        if (p.y < 0) p.y = 0;
    }
    return p;
}

bool CodabarStartStop(char c) {
    return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd');
}

// Types whose wide bar follows the ratio.
bool RatioType(int type) {
    return type == BC_CODABAR || type == BC_CODE39 || type == BC_INTERLEAVED_2OF5 || type == BC_ITF;
}

// Types the printer can add the check digit to.
bool PrinterCheckType(int type) {
    return type == BC_CODE39 || type == BC_INTERLEAVED_2OF5 || type == BC_ITF;
}

bool EanFamily(int type) {
    return type == BC_EAN13 || type == BC_EAN8 || type == BC_UPCA || type == BC_UPCE;
}

// EPL reads a command to the end of its line, and a quoted string gives no
// way to hold a line end.
bool EndsALine(const std::string& data) { return data.find_first_of("\r\n") != std::string::npos; }

}  // namespace

Driver::FieldMarks Driver::TakeMarks() {
    FieldMarks m;
    fieldOutput_ = true;
    m.counter = counterMark_;
    m.variable = variableMark_;
    counterMark_ = variableMark_ = false;
    if (m.counter) m.number = counterNumber_++;
    else if (m.variable) m.number = variableNumber_++;
    return m;
}

int Driver::Refuse(const FieldMarks* marks) {
    refused_ = true;
    if (marks && (marks->counter || marks->variable)) {
        std::vector<VariableEntry>& table = marks->counter ? counters_ : variables_;
        const int position = FindEntry(table, marks->number);
        if (position >= 0) table[static_cast<std::size_t>(position)].value.clear();
    }
    EndField();
    return 0;
}

void Driver::MakeVariable(FieldMarks& m) {
    m.variable = true;
    m.number = variableNumber_++;
}

DateConversion Driver::DateCheck(std::string& text) {
    if (!opt_.clock) return DateConversion{};
    return EplConvertDateCodes(text, dates_);
}

std::string Driver::ExpandDates(const std::string& text) const {
    if (!service_ || text.find("<<") == std::string::npos) return text;
    std::vector<char> buf(kDsDateTextBuffer, 0);
    std::memcpy(buf.data(), text.data(), std::min(text.size(), kDsDateTextBuffer - 1));
    service_(DS_EXPAND_DATE_CODES, reinterpret_cast<tg::PtrWord>(buf.data()));
    buf.back() = 0;
    return buf.data();
}

int Driver::FindEntry(const std::vector<VariableEntry>& table, int index) const {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].index == index) return static_cast<int>(i);
    return -1;
}

bool Driver::RecordField(FieldMarks m, const std::string& text) {
    std::string converted = text;
    const DateConversion dates = DateCheck(converted);
    if (dates.failed && !m.counter && !m.variable) MakeVariable(m);
    if (!m.counter && !m.variable) return true;
    if (Building()) {
        if (m.counter) {
            if (counters_.size() >= kMaxCounters) {
                refusedCounters_.insert(m.number);
                refused_ = true;  // the label would miss this field
                return false;
            }
            VariableEntry e;
            e.index = m.number;
            e.copies = counter_.labelsPerNumber;
            e.step = counter_.increment;
            e.flag = counter_.direction;
            e.name = Bounded(fieldName_, kEntryNameSize);
            e.dataText = Bounded(dataText_, kEntryDataSize);
            e.mask = Bounded(mask_, kEntryMaskSize);
            e.value = Bounded(text, kEntryValueSize);
            counters_.push_back(e);
            return true;
        }
        if (dates.PrinterDated()) return true;  // printed by the clock, part of the form
        const std::string value = ExpandDates(text);
        if (value.size() > kMaxVariableValue) {
            tooLong_ = true;  // printed as a fixed text of the form
            return true;
        }
        if (variables_.size() >= kMaxVariables || variables_.size() + bitmaps_.size() >= kMaxTableEntries) {
            refusedVariables_.insert(m.number);
            refused_ = true;
            return false;
        }
        VariableEntry e;
        e.index = m.number;
        e.name = Bounded(fieldName_, kEntryNameSize);
        e.dataText = Bounded(dataText_, kEntryDataSize);
        e.mask = Bounded(mask_, kEntryMaskSize);
        e.value = value;
        variables_.push_back(e);
        return true;
    }
    // The stored form is recalled: only the values change.
    std::vector<VariableEntry>& table = m.counter ? counters_ : variables_;
    const int position = FindEntry(table, m.number);
    if (position < 0 && (m.counter ? refusedCounters_ : refusedVariables_).count(m.number)) {
        refused_ = true;
        return false;
    }
    if (position < 0) return true;
    const std::string value = m.counter ? text : ExpandDates(text);
    if (!m.counter && value.size() > kMaxVariableValue) {
        // It no longer fits the form's variable: this label is built anew
        // from all its fields, with the value as a fixed text.
        tooLong_ = true;
        table.erase(table.begin() + position);
        return true;
    }
    table[static_cast<std::size_t>(position)].value = Bounded(value, kEntryValueSize);
    table[static_cast<std::size_t>(position)].mask = Bounded(mask_, kEntryMaskSize);
    return true;
}

Driver::FieldData Driver::MakeFieldData(FieldMarks m, const std::string& text) {
    FieldData r;
    std::string converted = text;
    const DateConversion dates = DateCheck(converted);
    if (dates.PrinterDated()) m.counter = m.variable = false;
    else if (dates.failed && !m.counter && !m.variable) MakeVariable(m);
    if ((m.counter && refusedCounters_.count(m.number)) || (m.variable && refusedVariables_.count(m.number))) {
        r.refused = true;
        refused_ = true;
        return r;
    }
    r.fixed = !m.counter && !m.variable;
    char buf[16];
    const int position = m.counter ? FindEntry(counters_, m.number) : m.variable ? FindEntry(variables_, m.number) : -1;
    if (position >= 0) {
        std::snprintf(buf, sizeof buf, m.counter ? "C%d" : "V%02d", position);
        r.data = buf;
    } else if (!m.variable || !EplCompositeData(dataText_, mask_, text, variables_, &r.data)) {
        // Not in the form: the text itself, with its dates as the host has them.
        r.data = EplQuoteText(m.variable ? ExpandDates(converted) : converted, dates.rewritten);
    }
    return r;
}

void Driver::EndField() {
    fieldName_.clear();
    dataText_.clear();
    mask_.clear();
}

int Driver::Text(RECT* rect, const char* text, int attribute, int /*style*/, int width, int height, int font,
                 int rotation, int /*spacing*/, HDC /*measure*/) {
    FieldMarks m = TakeMarks();
    std::string t = text ? text : "";
    if (EndsALine(t)) return Refuse(&m);
    if (t.empty()) {
        attribute &= ~kTextInverse;
        t = " ";
    }
    if (paragraph_ && m.variable && !paragraphVariable_) {
        // A paragraph cannot be split into variables: it is stored whole.
        tooLong_ = true;
        paragraphVariable_ = true;
    }
    if (paragraph_ && paragraphVariable_) m.counter = m.variable = false;
    int result = 0;
    if (!InPass2()) {
        result = RecordField(m, t) ? 1 : 0;
    } else if (rect && font >= kFirstPrinterFont && font <= kLastPrinterFont) {
        const FieldData d = MakeFieldData(m, t);
        if (!d.refused && (!d.fixed || FormPending())) {
            const POINT o = Origin(*rect, rotation, true);
            char head[96];
            std::snprintf(head, sizeof head, "A%ld,%ld,%d,%d,%d,%d,%c,", static_cast<long>(o.x),
                          static_cast<long>(o.y), Rotation(rotation), font - kFirstPrinterFont + kEplFirstFont,
                          width - kFontWidthBase, height - kFontHeightBase,
                          (attribute & kTextInverse) ? 'R' : 'N');
            result = SendLine(head + d.data) ? 1 : 0;
        }
    }
    EndField();
    return result;
}

void Driver::UpdateCheckDigitFlag(int type) {
    switch (type) {
    case BC_CODE39:
    case BC_INTERLEAVED_2OF5:
        if (OwnBarcodeType() == BC_CODE39_MOD10) checkDigit_ = false;
        break;
    case BC_EAN13: case BC_EAN8: case BC_UPCA: case BC_UPCE: case BC_ITF:
        checkDigit_ = true;
        break;
    default:
        checkDigit_ = false;
        break;
    }
}

int Driver::OwnBarcodeType() const {
    if (!fieldBlock_) return 0;
    std::uint16_t t;
    std::memcpy(&t, fieldBlock_ + kKindDataBarcodeType, sizeof t);
    return t;
}

std::string Driver::PrepareBarcodeData(int type, const char* data) {
    std::string s = data ? data : "";
    if (type == BC_CODABAR) {
        if (s.empty() || !CodabarStartStop(s.front())) s.insert(s.begin(), 'A');
        if (s.size() < 2 || !CodabarStartStop(s.back())) s += 'A';
    }
    if (PrinterCheckType(type) && checkDigit_ && s.size() >= 2) s.pop_back();
    if (EanFamily(type)) {
        if (opt_.IsQb() && !s.empty()) s.pop_back();
        s += addOn_;
    }
    if (type == BC_EAN128 && !s.empty() && static_cast<unsigned char>(s[0]) == TGC128_KEY_FNC1) s.erase(0, 1);
    return s;
}

int Driver::BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                    const char* data, tg::PtrWord extra) {
    if (type == NS_PDF417) return Pdf417(rect, ratio, module, height, rotation, data, extra);
    const FieldMarks m = TakeMarks();
    if (EndsALine(std::string(data ? data : "") + addOn_)) {
        addOn_.clear();
        return Refuse(&m);
    }
    int result = 0;
    if (!InPass2()) {
        UpdateCheckDigitFlag(type);
        result = RecordField(m, PrepareBarcodeData(type, data)) ? 1 : 0;
    } else if (rect) {
        if (type == BC_CODE39 && OwnBarcodeType() == BC_CODE39_MOD10) checkDigit_ = false;
        const std::string addOn = addOn_;
        const char* addOnCode = addOn.size() == 2 ? "2" : addOn.size() == 5 ? "5" : "0";
        std::string code;
        switch (type) {
        case BC_CODABAR: code = "K"; break;
        case BC_CODE39: code = checkDigit_ ? "3C" : "3"; break;
        case BC_INTERLEAVED_2OF5: case BC_ITF: code = checkDigit_ ? "2D" : "2"; break;
        case BC_EAN13: code = std::string("E3") + addOnCode; break;
        case BC_EAN8: code = std::string("E8") + addOnCode; break;
        case BC_CODE128: code = "1"; break;
        case BC_UPCA: code = std::string("UA") + addOnCode; break;
        case BC_UPCE: code = std::string("UE") + addOnCode; break;
        case BC_EAN128: code = "1E"; break;
        case BC_CODE93: code = "9"; break;
        default: break;
        }
        const FieldData d = MakeFieldData(m, PrepareBarcodeData(type, data));
        if (!code.empty() && !d.refused && (!d.fixed || FormPending())) {
            int narrow = module, wide = module;
            if (RatioType(type)) {
                switch (ratio) {
                case 0: wide = 3 * narrow; break;
                case 1:
                    if (narrow % 2) ++narrow;
                    wide = MulDiv(narrow, 5, 2);
                    break;
                case 2: wide = 2 * narrow; break;
                default: break;
                }
            }
            RECT r = *rect;
            if (type == BC_EAN8) {
                // The printer's EAN-8 starts 8 modules before the host's bars.
                const int shift = 8 * narrow;
                switch (Rotation(rotation)) {
                case 0: r.left -= shift; r.right -= shift; break;
                case 1: r.top -= shift; r.bottom -= shift; break;
                case 2: r.left += shift; r.right += shift; break;
                default: r.top += shift; r.bottom += shift; break;
                }
                if (r.left < 0) r.left = 0;
                if (r.top < 0) r.top = 0;
            }
            const POINT o = Origin(r, rotation, true);
            char head[128];
            std::snprintf(head, sizeof head, "B%ld,%ld,%d,%s,%d,%d,%d,%c,", static_cast<long>(o.x),
                          static_cast<long>(o.y), Rotation(rotation), code.c_str(), narrow, wide, UnitsToDots(height),
                          humanReadable ? 'B' : 'N');
            result = SendLine(head + d.data) ? 1 : 0;
        }
    }
    addOn_.clear();
    EndField();
    return result;
}

int Driver::Pdf417(const RECT* rect, int ratio, int module, int height, int rotation, const char* data,
                   tg::PtrWord extra) {
    counterMark_ = variableMark_ = false;  // a symbol is never a variable of the form
    fieldOutput_ = true;
    const std::string text = data ? data : "";
    if (EndsALine(text)) return Refuse();
    EndField();
    const std::size_t number = static_cast<std::size_t>(symbolNumber_++);
    if (!InPass2()) {
        // A recalled form holds the symbols it was stored with.
        if (!Building() && (number >= formSymbols_.size() || formSymbols_[number] != text)) symbolChanged_ = true;
        return 1;
    }
    if (!rect || !FormPending()) return 0;
    if (formSymbols_.size() <= number) formSymbols_.resize(number + 1);
    formSymbols_[number] = text;
    int w = rect->right - rect->left + 1, h = rect->bottom - rect->top + 1;
    if (Rotation(rotation) == 1 || Rotation(rotation) == 3) std::swap(w, h);
    const POINT o = Origin(*rect, rotation, true);
    const unsigned rows = static_cast<unsigned>(extra & 0xFFFF), columns = static_cast<unsigned>((extra >> 16) & 0xFFFF);
    char head[160];
    std::snprintf(head, sizeof head, "b%ld,%ld,P,%d,%d,s%d,c1,f0,x%d,y%d,r%u,l%u,o%d,", static_cast<long>(o.x),
                  static_cast<long>(o.y), w, h, ratio, module, height, rows, columns, Rotation(rotation));
    // The string may hold any byte: its quotes and backslashes are escaped.
    return Write(head) && SendLine(EplQuotedRun(text)) ? 1 : 0;
}

int Driver::Rectangle(const RECT* rect, int lineWidth) {
    fieldOutput_ = true;
    if (!InPass2()) return 0;
    if (!rect || !FormPending()) return 1;
    const long left = rect->left < 0 ? 0 : rect->left, top = rect->top < 0 ? 0 : rect->top;
    char buf[96];
    std::snprintf(buf, sizeof buf, "X%ld,%ld,%d,%ld,%ld", left, top, lineWidth, static_cast<long>(rect->right),
                  static_cast<long>(rect->bottom));
    return SendLine(buf) ? 1 : 0;
}

int Driver::Line(const RECT* rect) {
    fieldOutput_ = true;
    if (!InPass2()) return 0;
    if (!rect || !FormPending()) return 1;
    const long left = rect->left < 0 ? 0 : rect->left, top = rect->top < 0 ? 0 : rect->top;
    char buf[96];
    std::snprintf(buf, sizeof buf, "LO%ld,%ld,%ld,%ld", left, top, rect->right - left + 1, rect->bottom - top + 1);
    return SendLine(buf) ? 1 : 0;
}

}  // namespace vostel
