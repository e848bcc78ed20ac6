/*
 * Recalculates fields whose content is taken from other fields, through plain references, "+"
 * chains, formulas or templates. A walk over the installed table picks the fields that depend on a
 * changed field, evaluates each expression, fits the result into the field's mask and writes it
 * back only when it differs. Writes set a shared flag, and the linked passes repeat while that
 * flag is set, up to a fixed depth, so that chains of references settle. The table pointer, the
 * options and the recalculation state are globals shared by all functions here, so a table has to
 * be installed before a recalculation has any effect.
 */
#include "tg_references.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tg_counters.h"
#include "tg_format_chars.h"
#include "tg_formula.h"
#include "tg_model.h"
#include "tg_refresh.h"
#include "tg_seam.h"

namespace tg {
namespace {

// Null until SetFieldTable is called. The lookups and walks test it; the helpers that write
// through it without a test are reached only from RecalcWalk, which has already done so.
FieldTable* g_table = nullptr;

// State shared by the two functions that call each other, RecalcLinkedFields and
// RecalcLinkedFieldsPass. The depths limit their recursion, and valuesChanged tells a pass whether
// a value or part was really rewritten.
struct RecalcState {
    int linkedDepth = 0;
    int passDepth = 0;
    bool valuesChanged = false;
};
RecalcState g_recalc;

constexpr size_t kNameCompare = 14;
constexpr size_t kValueMax = 77;
constexpr size_t kEvaluatedMax = 399;

// The test of c comes first because strchr also finds the terminating zero, which would make a
// zero byte count as a separator.
bool IsExpressionSeparator(char c) { return c && std::strchr("+*-/():", c) != nullptr; }

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

bool IsReferenceTarget(int kind) {
    return kind == kKindText || kind == kKindBarcode || kind == kKindCounterText || kind == kKindCounterBarcode ||
           kind == kKindCodablock;
}

bool IsCounterKind(int kind) { return kind == kKindCounterText || kind == kKindCounterBarcode; }

// Recognises the barcode types whose special codes may have to be removed when their data is
// copied. Type 120 counts only on request, since some copies keep its codes.
bool IsFncBarcode(const FieldView& f, bool with120) {
    return f.kind == kKindBarcode && (f.barType == 108 || f.barType == 113 || (with120 && f.barType == 120));
}

Seam<ReferenceServices> g_services{"ReferenceServices"};
Seam<TemplateFieldServices> g_templates{"TemplateFieldServices"};

ReferenceServices& Services() { return g_services.Get(); }
TemplateFieldServices& Templates() { return g_templates.Get(); }

std::string StripFnc(const std::string& s) { return Services().StripSpecialCodes(s); }

// Cuts v so that out never grows beyond size; once out is full, further text is dropped silently.
void AppendWithin(std::string& out, const std::string& v, size_t size) {
    if (out.size() < size) out.append(v, 0, size - out.size());
}

// Table locks are balanced on every path.
class TableLock {
public:
    // With on false the object does nothing, for callers that already hold the lock. Elsewhere
    // locks are nested, for instance when a walk looks up a field by name, so a table's Lock and
    // Unlock must allow nesting.
    TableLock(FieldTable* t, bool on) : t_(on ? t : nullptr) {
        if (t_) t_->Lock();
    }
    ~TableLock() {
        if (t_) t_->Unlock();
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    FieldTable* t_;
};

// A linked barcode keeps the decimal point only when its source asks for it.
void RemoveDecimalPointUnlessKept(const std::string& source, std::string& data) {
    if (IsSourceDecimalPointOn(source.c_str())) return;
    // The removal works in place on a zero-terminated string, so the data goes through a writable
    // copy and is read back up to its terminator.
    std::vector<char> buf(data.begin(), data.end());
    buf.push_back(0);
    RemoveDecimalPoint(buf.data(), GetNumberSeparators().decimal);
    data = buf.data();
}

// Expression through which field f refers to others; empty when it does not.
std::string ReferenceExpression(const FieldView& f) {
    if (f.marker != '"') return "";
    if (f.kind == kKindText || f.kind == kKindBarcode) return SourceExpressionOf(f.source);
    // A counter has no source name of its own here; it refers to another field through its own
    // name. A counter called "&TOTAL" follows the field TOTAL, while a lone "&" refers to nothing.
    if (IsCounterKind(f.kind) && f.name.size() > 1 && f.name[0] == '&') return f.name.substr(1);
    return "";
}

void RecalcOne(int mode, int index, const FieldView& f, const std::string& expr, int changedIndex,
               const FieldView* changed) {
    const bool barcode = f.kind == kKindBarcode || f.kind == kKindCounterBarcode;
    const std::string source = IsCounterKind(f.kind) ? expr : f.source;
    int isCounter = 0, isVariable = 0;
    std::string data = EvaluateFieldExpression(barcode ? 2 : 1, kEvaluatedMax, FindFieldInExpression(expr), source,
                                               &isCounter, &isVariable);
    if (barcode) RemoveDecimalPointUnlessKept(source, data);
    std::string mask = f.mask;
    // The mask may be resized and the data cut here, so this has to come before the value is
    // built. The start that comes back is at least 1 and at most one past the data.
    int start = AdaptMaskToLinkedData(mask, data, f.start, f.fixedLength);
    if (mask != f.mask) g_table->WriteMask(index, mask);
    std::string value = f.value;
    // A counter's value is built anew from mask and data, while other fields can keep some of
    // their old characters in the merge. The std::min matters because substr throws when its
    // position lies beyond the end.
    if (IsCounterKind(f.kind)) value = FillInputMask(mask, data.substr(std::min<size_t>(start - 1, data.size())));
    else MergeLinkedData(value, mask, data, changedIndex, start);
    // Check digits are worked out on the merged value, before the comparison below, so a value
    // that already has the right digits does not count as changed.
    if (barcode && f.barType == kBarGs1_128 && (f.typeFlags & kBarFlagAiCheckDigits))
        SymbolFieldServices().ApplyAiCheckDigits(value);
    // The codes of a type 120 source are removed when the target is a text but kept when it is a
    // barcode. Without a changed field, as in a full walk, nothing is stripped here.
    if (changed && SkipCode128FncWhenCopy() && IsFncBarcode(*changed, !barcode)) value = StripFnc(value);
    if (value != f.value) {
        g_table->WriteValue(index, value);
        g_recalc.valuesChanged = true;
    }
    // The notice is sent even when the value stayed the same; only a differing value sets
    // valuesChanged and so asks for another pass.
    g_table->FieldChanged(index, mode);
}

bool IsTemplateKind(int kind) {
    return kind == kKindMultiText || kind == kKindPdf417 || kind == kKindDataMatrix || kind == kKindCodablock ||
           kind == kKindQrCode;
}

// Whether an expression depends on the changed field (always, without one).
bool DependsOn(const std::string& expr, const std::string& changedName) {
    if (changedName.empty()) return true;
    // A valid formula is asked which fields it uses; anything else is taken as a "+" chain of
    // names. changedName arrives in upper case, so the chain is raised to match it.
    return FormulaIsValid(1, expr) ? FormulaUsesField(expr, changedName) != 0
                                   : ExpressionNamesField(Upper(expr), changedName) != 0;
}

// A part (MaxiCode part, stripe track, RFID data) that refers to fields:
// the new data merged over its current text, one '*' per new character.
void RecalcPart(int index, int part, const FieldView::Part& p, int mode, int changedIndex, const FieldView* changed) {
    int isCounter = 0, isVariable = 0;
    const std::string data = EvaluateFieldExpression(mode, kEvaluatedMax, FindFieldInExpression(p.expression),
                                                     p.expression, &isCounter, &isVariable);
    std::string value = p.text;
    // With a mask of asterisks alone no old character survives, so "ABC" simply replaces the
    // former text. The merge still cuts the result to kValueMax characters.
    MergeLinkedData(value, std::string(data.size(), '*'), data, changedIndex, 1);
    if (changed && SkipCode128FncWhenCopy() && IsFncBarcode(*changed, true)) value = StripFnc(value);
    if (value == p.text) return;
    g_table->WritePart(index, part, value);
    g_recalc.valuesChanged = true;
}

void RecalcOther(int mode, int index, const FieldView& f, int changedIndex, const FieldView* changed,
                 const std::string& changedName) {
    if (IsTemplateKind(f.kind)) {
        if (f.marker != kSourceExpression || f.templateText.empty()) return;
        // Without a changed name each filled template is refreshed; otherwise only those that name
        // the changed field.
        if (!changedName.empty() && !Templates().TemplateNamesField(changedName, f.templateText)) return;
        Templates().RefreshTemplateField(index, f.kind, f.templateText);
        g_table->FieldChanged(index, mode);
        return;
    }
    bool touched = false;
    for (size_t k = 0; k < f.parts.size(); ++k) {
        const FieldView::Part& p = f.parts[k];
        const std::string expr = SourceExpressionOf(p.expression);
        if (expr.empty()) continue;
        if (f.kind == kKindRfid) {
            // A formula that does not use the changed field is left alone.
            if (p.marker != kSourceExpression) continue;
            if (!changedName.empty() && FormulaIsValid(1, expr) && !FormulaUsesField(expr, changedName)) continue;
        } else if (p.marker != kMarkerTrackRefers || !DependsOn(expr, changedName)) {
            continue;
        }
        // The field's kind, not the caller's mode, selects how the part is evaluated; mode is used
        // only for the change notice. That notice follows once after all parts, not once per part.
        RecalcPart(index, static_cast<int>(k), p, f.kind, changedIndex, changed);
        touched = true;
    }
    if (touched) g_table->FieldChanged(index, mode);
}

void RecalcWalk(int mode, int changedIndex, bool lockTable) {
    if (!g_table) return;
    FieldView changed;
    std::string changedName;
    if (changedIndex >= 0) {
        // The changed field is copied before the walk starts. A field without a name ends the walk
        // at once, as no expression could refer to it.
        if (!g_table->Read(changedIndex, changed)) return;
        changedName = Upper(changed.name);
        if (changedName.empty()) return;
    }
    TableLock lock(g_table, lockTable);
    const FieldView* changedField = changedIndex >= 0 ? &changed : nullptr;
    for (int i = 0; i < g_table->Count(); ++i) {
        FieldView f;
        // The changed field is skipped so that it is not recalculated from itself. Each other
        // field is read anew, so it sees values written earlier in the same walk, but not those of
        // fields still to come.
        if (i == changedIndex || !g_table->Read(i, f) || !f.inUse) continue;
        std::string expr = ReferenceExpression(f);
        if (expr.empty()) {
            RecalcOther(mode, i, f, changedIndex, changedField, changedName);
            continue;
        }
        if (changedIndex >= 0) {
            // A counter follows exactly one field, so its whole expression must equal the changed
            // name; other fields may mention it anywhere in a chain or formula.
            bool depends = IsCounterKind(f.kind) ? Upper(expr) == changedName : DependsOn(expr, changedName);
            if (!depends) continue;
        }
        RecalcOne(mode, i, f, expr, changedIndex, changedField);
    }
}

}  // namespace

// Only the pointer is kept and nothing here frees the table, so the caller must keep it alive
// until another table or null is set.
void SetFieldTable(FieldTable* table) { g_table = table; }
FieldTable* GetFieldTable() { return g_table; }

ReferenceOptions& GetReferenceOptions() {
    static ReferenceOptions options;
    return options;
}

void SetReferenceServices(ReferenceServices* services) { g_services.Install(services); }

void SetTemplateFieldServices(TemplateFieldServices* services) { g_templates.Install(services); }

namespace {

// The next operand of a template from i on: blanks skipped, then a quoted
// literal (read whole, escapes passed over) or a word that ends at a blank,
// "=" or "+". i ends on the character that ended it.
std::string NextOperand(const std::string& t, std::size_t& i, bool& quoted) {
    while (i < t.size() && t[i] == ' ') ++i;
    quoted = i < t.size() && t[i] == '"';
    const std::size_t begin = i;
    if (quoted) {
        // Stepping over the character after a backslash keeps an escaped quote from ending the
        // literal. The quotes stay part of the returned operand.
        for (++i; i < t.size() && t[i] != '"'; ++i)
            if (t[i] == '\\' && i + 1 < t.size()) ++i;
        if (i < t.size()) ++i;
    } else {
        while (i < t.size() && t[i] != ' ' && t[i] != '=' && t[i] != '+') ++i;
    }
    return t.substr(begin, i - begin);
}

}  // namespace

bool TemplateFieldServices::TemplateNamesField(const std::string& upperName, const std::string& templateText) {
    if (upperName.empty()) return false;
    const std::string name = Upper(upperName).substr(0, kNameCompare);
    std::size_t i = 0;
    while (i < templateText.size()) {
        bool quoted = false;
        // For A="x"+B the operands are A, the literal "x" and B, with "=" and "+" stepped over
        // below. Literals are never compared, so a field name inside quotes does not count as a
        // reference. That step also ensures progress when the operand is empty because the text
        // begins with "+" or "=".
        const std::string operand = NextOperand(templateText, i, quoted);
        if (!quoted && !operand.empty() && Upper(operand) == name) return true;
        // A "+" right behind the operand is passed over; an "=" outside a
        // literal ends an operand and is passed over like a blank.
        if (i < templateText.size() && (templateText[i] == '+' || templateText[i] == '=')) ++i;
        while (i < templateText.size() && templateText[i] == ' ') ++i;
    }
    return false;
}

void FitTextToMask(std::string& mask, std::string& text) {
    if (text.size() >= mask.size()) return;
    // A fixed character in the rest of the mask needs its place, so the text is padded; otherwise
    // the mask shrinks. Text "AB" becomes "AB" plus three blanks under "***-*", while the mask
    // "*****" is cut to "**". Text at least as long as the mask changes nothing.
    if (mask.find_first_not_of('*', text.size()) != std::string::npos) text.resize(mask.size(), ' ');
    else mask.resize(text.size());
}

std::string SourceExpressionOf(const std::string& source) { return source.substr(0, source.find(':')); }

// Reads the decimals behind the first colon: "A+B:3" gives 3 and "A+B:20" is limited to 15. With
// no colon, or no digit right after it, def is returned as it is.
int SourceDecimalsOf(const std::string& source, int def) {
    size_t a = source.find(':');
    if (a == std::string::npos || a + 1 >= source.size() || source[a + 1] < '0' || source[a + 1] > '9') return def;
    return std::clamp(std::atoi(source.c_str() + a + 1), 0, 15);
}

int FindFieldInExpression(const std::string& expression) {
    if (expression.empty() || !g_table) return -1;
    TableLock lock(g_table, true);
    std::string previous;
    for (size_t i = 0; i <= expression.size();) {
        size_t e = i;
        while (e < expression.size() && !IsExpressionSeparator(expression[e])) ++e;
        std::string operand = expression.substr(i, e - i);
        if (operand.empty()) {
            // An empty operand further on, as between the two asterisks of "A**B", repeats the
            // previous one. That one has already failed to match, so the search simply moves on to
            // B.
            if (i == 0) return -1;  // a leading separator ends the search
            operand = previous;
        }
        const std::string up = Upper(operand);
        for (int k = 0; k < g_table->Count(); ++k) {
            FieldView f;
            if (!g_table->Read(k, f) || !f.inUse || !IsReferenceTarget(f.kind) || f.name.empty()) continue;
            // Operands are tried from left to right and fields in table order, so the first
            // operand that names a usable field decides, and of two fields with the same name the
            // lower index wins.
            if (Upper(f.name.substr(0, kNameCompare)) == up) return k;
        }
        previous = operand;
        if (e >= expression.size()) break;
        i = e + 1;
    }
    return -1;
}

std::string GetFieldValue(int mode, size_t size, int index, int* isCounter, int* isVariable) {
    int counterFlag = 0, variableFlag = 0;
    std::string out;
    FieldView f;
    if (g_table && index >= 0 && index < g_table->Count()) {
        TableLock lock(g_table, true);
        if (g_table->Read(index, f) && f.inUse) {
            const ReferenceOptions& h = GetReferenceOptions();
            // Besides returning the stored value this sets variableFlag, so the flag stays 0 in
            // the branches that use a formed counter value instead.
            auto textValue = [&] {
                variableFlag = (f.marker == '!' || f.marker == '#' || (f.flags & 0x40)) ? 1 : 0;
                return f.value;
            };
            std::string formed;
            // The counter service is asked only while counterMode is on; if it supplies nothing,
            // the stored value is used.
            const bool haveFormed = IsCounterKind(f.kind) && h.counterMode && Services().CounterValue(index, formed);
            switch (f.kind) {
            case kKindCounterText:
                counterFlag = 1;
                if (f.flags & 0x02) out = WithoutLeadingZeros(haveFormed ? formed : f.value);
                else out = haveFormed ? formed : textValue();
                break;
            case kKindCounterBarcode:
                counterFlag = 1;
                out = haveFormed ? formed : textValue();
                break;
            case kKindCodablock:
                // The limit of 75 applies before line breaks are dropped, so text with breaks
                // comes out shorter than 75.
                for (char c : f.value.substr(0, 75))
                    if (c != '\r' && c != '\n') out += c;
                variableFlag = f.variableParts ? 1 : 0;
                break;
            case kKindText:
                out = textValue();
                break;
            case kKindBarcode:
                out = textValue();
                if (f.barType == 120 && Services().HoldsAi00(f.value)) variableFlag = 1;
                if (mode == 1 && IsFncBarcode(f, true) && SkipCode128FncWhenCopy()) out = StripFnc(out);
                break;
            default:
                break;
            }
        }
    }
    if (out.size() > size) out.resize(size);
    if (isCounter) *isCounter = counterFlag;
    if (isVariable) *isVariable = variableFlag;
    return out;
}

std::string FormatFormulaResult(double value, int decimals, char decimalChar, bool grouping) {
    char buf[400];
    // A precision without digits means none, so 2.0 prints as "2". The buffer holds even the
    // largest double, 309 digits before the point, with 15 decimals; the text is then limited to
    // 99 characters.
    if (decimals < 1) std::snprintf(buf, sizeof buf, "%.f", value);
    else std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 15), value);
    std::string text(buf, strnlen(buf, 99));
    size_t p = text.find('.');
    // The decimal character is put in before grouping, because the grouping call is told to look
    // for that character. With two decimals and a comma, 1234.5 is "1234,50" at this point.
    if (p != std::string::npos) text[p] = decimalChar;
    InsertThousandsSpaces(text, decimalChar, grouping ? 1 : 0);
    return text;
}

std::string EvaluateFieldExpression(int mode, size_t size, int index, const std::string& sourceText,
                                    int* isCounter, int* isVariable) {
    if (mode == kMagstripeExpressionMode) return ResolveMagstripeSource(size, index, sourceText, isCounter, isVariable);
    const int decimals = SourceDecimalsOf(sourceText, 2);
    const std::string expr = SourceExpressionOf(sourceText);
    int counterFlag = 0, variableFlag = 0;
    std::string out;
    if (!FormulaIsValid(mode, expr)) {
        // The caller has already looked up the first operand as index; a negative index
        // contributes nothing. The operands after each "+" are then looked up by name and their
        // flags are combined, so one counter or variable field marks the whole result.
        out = GetFieldValue(mode, size, index, &counterFlag, &variableFlag);
        for (size_t p = expr.find('+'); p != std::string::npos; p = expr.find('+', p + 1)) {
            int k = FindFieldInExpression(expr.substr(p + 1));
            if (k < 0) continue;
            int c = 0, v = 0;
            AppendWithin(out, GetFieldValue(mode, size, k, &c, &v), size);
            counterFlag |= c;
            variableFlag |= v;
        }
    } else {
        double v = 0;
        char dec = '.', grp = 0;
        // If the evaluation fails the result stays empty, although the expression was a valid
        // formula.
        if (FormulaEvaluate(mode, expr, &v, &dec, &grp)) AppendWithin(out, FormatFormulaResult(v, decimals, dec, grp != 0), size);
    }
    if (isCounter) *isCounter = counterFlag;
    if (isVariable) *isVariable = variableFlag;
    return out;
}

namespace {

// A quoted literal from its opening quote on: its text, a doubled quote
// standing for one; at is left after the closing quote.
std::string QuotedLiteralAt(const std::string& text, size_t& at) {
    std::string out;
    // Starts behind the opening quote. The literal "a""b" yields a"b, and one without a closing
    // quote runs to the end of the text, leaving at there.
    for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
            out += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
            out += '"';
            ++at;
        } else {
            ++at;
            break;
        }
    }
    return out;
}

}  // namespace

std::string ResolveMagstripeSource(size_t size, int index, const std::string& sourceText, int* isCounter,
                                   int* isVariable) {
    const std::string expr = SourceExpressionOf(sourceText);
    int counterFlag = 0, variableFlag = 0;
    std::string out;
    if (FormulaIsValid(kMagstripeExpressionMode, expr)) {
        double v = 0;
        char dec = '.', grp = 0;
        if (FormulaEvaluate(kMagstripeExpressionMode, expr, &v, &dec, &grp))
            AppendWithin(out, FormatFormulaResult(v, SourceDecimalsOf(sourceText, 2), dec, grp != 0), size);
    } else {
        size_t at = 0;
        // Allowing at to equal the size lets an empty expression still use the given index, and
        // lets a trailing "+" end in one harmless empty name.
        for (bool first = true; at <= expr.size(); first = false) {
            while (at < expr.size() && expr[at] == ' ') ++at;
            if (at < expr.size() && expr[at] == '"') {
                AppendWithin(out, QuotedLiteralAt(expr, at), size);
                // The search for "+" resumes behind the closing quote, so a "+" inside a literal
                // does not split it. Anything between the literal and that "+" is ignored.
                at = expr.find('+', at);
            } else {
                const size_t plus = expr.find('+', at);
                const std::string name = expr.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
                // Only a leading field name uses the index found by the caller. If the expression
                // begins with a literal, as in "ID"+CODE, the name CODE is looked up here.
                const int k = first ? index : FindFieldInExpression(name);
                int c = 0, v = 0;
                if (k >= 0) AppendWithin(out, GetFieldValue(kMagstripeExpressionMode, size, k, &c, &v), size);
                counterFlag |= c;
                variableFlag |= v;
                at = plus;
            }
            if (at == std::string::npos) break;
            ++at;
        }
    }
    if (isCounter) *isCounter = counterFlag;
    if (isVariable) *isVariable = variableFlag;
    return out;
}

void MergeLinkedData(std::string& value, const std::string& mask, const std::string& dataIn, int sourceIndex,
                     int start) {
    if (start < 1) start = 1;
    std::string data = static_cast<size_t>(start - 1) < dataIn.size() ? dataIn.substr(static_cast<size_t>(start - 1)) : "";
    FieldView src;
    if (g_table && sourceIndex >= 0 && g_table->Read(sourceIndex, src) && IsFncBarcode(src, false) &&
        SkipCode128FncWhenCopy())
        data = StripFnc(data);
    const std::string m = mask.substr(0, kValueMax);
    const std::string old = value;
    std::string out;
    size_t d = 0;
    // An asterisk takes the next data character and adds nothing once the data is used up. Mask
    // "**-**" turns "1234" into "12-34" and "12" into "12-".
    for (size_t k = 0; k < m.size() && out.size() <= kValueMax; ++k) {
        const char c = m[k];
        if (c == '*') {
            if (d < data.size()) out += data[d++];
        } else if (std::strchr("\\^_|~", c)) {
            // These mask characters keep the old character at the same mask position, or '0' where
            // the old value is too short. With mask "A^*", old value "A7x" and data "9" the result
            // is "A79".
            out += k < old.size() ? old[k] : '0';
        } else if (c == '`') {
            out += '*';
        } else {
            out += c;
        }
    }
    value = out;
}

int AdaptMaskToLinkedData(std::string& mask, std::string& data, int start, bool fixedLength) {
    if (mask.size() > kValueMax) mask.resize(kValueMax);
    if (data.size() > kValueMax) data.resize(kValueMax);
    if (start < 1) start = 1;
    // A start beyond the data becomes one past its end, so that n below is 0 and not a wrapped
    // unsigned number.
    if (static_cast<size_t>(start) > data.size()) start = static_cast<int>(data.size()) + 1;
    const size_t n = data.size() - static_cast<size_t>(start - 1);
    if (!mask.empty() && mask.find_first_not_of('*') != std::string::npos) return start;
    // A mask of asterisks alone follows the data length, unless the length is fixed and the data
    // fills it. For "ABCDEFG" from position 3, n is 5: a fixed "***" stays and takes "CDE", a free
    // one grows to five and takes "CDEFG". Too little data shrinks even a fixed mask.
    if (mask.empty() || !fixedLength || n < mask.size()) mask.assign(n, '*');
    return start;
}

int ExpressionNamesField(const std::string& upperExpression, const std::string& upperName) {
    if (upperName.empty() || upperExpression.empty()) return 0;
    for (size_t i = 0; i <= upperExpression.size();) {
        size_t e = upperExpression.find('+', i);
        if (e == std::string::npos) e = upperExpression.size();
        std::string operand = upperExpression.substr(i, e - i);
        // Whatever follows an asterisk is ignored, so "A*2+B" names A and B. An empty operand ends
        // the search, so B is not found in "A++B". Both arguments must already be in upper case.
        operand = operand.substr(0, operand.find('*'));
        if (operand.empty()) return 0;
        if (operand == upperName) return 1;
        if (e >= upperExpression.size()) break;
        i = e + 1;
    }
    return 0;
}

void ApplyFieldReferenceToAll(int /*changedIndex*/, const std::string& /*newValue*/, const std::string& /*oldValue*/) {}

void RecalcFieldFromReferences(int mode, int changedIndex, bool lockTable) {
    // A negative index means every field to RecalcWalk, so it has to be stopped here to keep a
    // missing field from starting a full walk.
    if (changedIndex < 0) return;
    RecalcWalk(mode, changedIndex, lockTable);
}

void RecalcFieldFromReferencesAlt(int mode, bool lockTable) { RecalcWalk(mode, -1, lockTable); }

void RecalcLinkedFields(int mode) {
    if (g_recalc.linkedDepth >= 4) return;
    ++g_recalc.linkedDepth;
    RecalcLinkedFieldsPass(mode);
    // Only the outermost call adds the walk over all references, which also reaches fields whose
    // expression names no changed field.
    if (g_recalc.linkedDepth == 1) RecalcFieldFromReferencesAlt(mode, true);
    --g_recalc.linkedDepth;
}

void RecalcLinkedFieldsPass(int mode) {
    // This function and RecalcLinkedFields call each other while values change. The depth limit
    // ends the repetition after at most four passes, which fields referring to each other in a
    // circle would otherwise keep going.
    if (g_recalc.passDepth >= 4) return;
    ++g_recalc.passDepth;
    g_recalc.valuesChanged = false;
    if (g_table) {
        ReferenceOptions& h = GetReferenceOptions();
        const bool counterMode = h.counterMode;
        // Counters deliver their formed values during the pass. The former setting is put back at
        // the end, so an early exit added in between would leave the shared option switched on.
        h.counterMode = true;
        {
            TableLock lock(g_table, true);
            for (int i = 0; i < g_table->Count(); ++i) {
                FieldView f;
                if (!g_table->Read(i, f) || !f.inUse || f.name.empty() || !IsReferenceTarget(f.kind)) continue;
                // The label number is reset before the fields that depend on this counter are
                // recalculated. The walk gets lockTable false because the lock is already held for
                // the whole loop.
                if (IsCounterKind(f.kind)) g_table->SetCounterLabelNumber(i, 0);
                RecalcFieldFromReferences(mode, i, false);
            }
            // A field placed before the one it refers to may have used an old value in this pass,
            // so any change calls for another one. The flag is read only once here, as the nested
            // pass resets it.
            if (g_recalc.valuesChanged) RecalcLinkedFields(mode);
        }
        g_table->UppercaseDriverFontTexts();
        h.counterMode = counterMode;
    }
    --g_recalc.passDepth;
}

}  // namespace tg
