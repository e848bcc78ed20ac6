// Database values of fields and the database error messages, and the
// defaults of the refresh's neighbours.
#include <algorithm>
#include <cstring>
#include <vector>

#include "refresh_internal.h"
#include "tg_counters.h"
#include "tg_date_macros.h"
#include "tg_formula.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_seam.h"
#include "tg_text_style.h"

namespace tg {
namespace {

// The Set functions below install into these holders and the Services functions read from them, so
// callers share one object for each neighbour.
Seam<DataLinks> g_links{"DataLinks"};
Seam<RefreshPrintRun> g_print{"RefreshPrintRun"};
Seam<RefreshShell> g_shell{"RefreshShell"};
Seam<BarcodeLayout> g_barcode{"BarcodeLayout"};
Seam<SymbolFields> g_symbols{"SymbolFields"};

// When set, new content leaves the barcode's size alone. BarcodeContentChangesSize tests it.
constexpr std::uint8_t kBarKeepsSize = 0x08;  // option byte of a barcode
constexpr int kWesternCodePage = 1252;
constexpr const char* kDefaultFace = "Arial";

// Link numbers start at 1 while the array starts at 0, and 0 is taken as link 1. Numbers outside
// the range give null, which callers must check.
const ServerLinkSlot* LinkSlot(int link) {
    if (link == 0) link = 1;
    if (link < 1 || link > kDbLinkCount) return nullptr;
    return &Model().links.links[link - 1];
}

// Source markers of the fields that take a value from a link.
bool HasLiveDbSource(const FieldRecord& r) {
    // The marker's place depends on the kind, so each group of kinds reads its own member. Kinds
    // not listed never need a link.
    switch (r.kind) {
    case kKindText:
    case kKindCounterText: return r.kd.text.marker == kSourceDatabase;
    case kKindBarcode:
    case kKindCounterBarcode: return r.kd.barcode.marker == kSourceDatabase;
    case kKindBitmap: return r.kd.picture.marker == kSourceDatabase;
    case kKindMultiText: return r.kd.multi.marker == kSourceDatabase;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode: return GetU16LE(r.kd.raw + kSymbolMarker) == kSourceDatabase;
    case kKindRfid: return r.kd.rfid.marker == kSourceDatabase;
    case kKindMaxiCode:
        // This kind has several source bytes, and one live one is enough.
        for (std::uint8_t m : r.kd.maxi.markers)
            if (IsLiveDbSourceByte(m)) return true;
        return false;
    case kKindMagstripe:
        // A track that is switched off is ignored even if its marker names a link.
        for (int t = 0; t < 3; ++t)
            if (r.kd.stripe.trackOn[t] && IsLiveDbSourceByte(r.kd.stripe.markers[t])) return true;
        return false;
    default: return false;
    }
}

}  // namespace

// Two marker values are set aside for other meanings, and a byte with the top bit set, such as
// 0x85, is not a link either. A byte of 0 is judged by the same tests and, if live, stands for
// link 1.
bool IsLiveDbSourceByte(std::uint8_t b) { return b != kMarkerNoSource && b != kMarkerTrackRefers && !(b & 0x80); }

// Maps 0 to link 1 and leaves other bytes as they are, so 3 stays 3. LinkSlot and RequestDbItem
// treat 0 the same way.
int LinkOfSourceByte(std::uint8_t b) { return b == 0 ? 1 : b; }

void SetDataLinks(DataLinks* links) { g_links.Install(links); }
void SetRefreshPrintRun(RefreshPrintRun* print) { g_print.Install(print); }
void SetRefreshShell(RefreshShell* shell) { g_shell.Install(shell); }
void SetBarcodeLayout(BarcodeLayout* layout) { g_barcode.Install(layout); }
void SetSymbolFields(SymbolFields* symbols) { g_symbols.Install(symbols); }
DataLinks& DataLinkServices() { return g_links.Get(); }
RefreshPrintRun& RefreshPrintServices() { return g_print.Get(); }
RefreshShell& RefreshShellServices() { return g_shell.Get(); }
BarcodeLayout& BarcodeLayoutServices() { return g_barcode.Get(); }
SymbolFields& SymbolFieldServices() { return g_symbols.Get(); }

RefreshState& Refresh() {
    // Created on the first call and shared by all callers, so flags set during a pass are seen by
    // every function it reaches.
    static RefreshState state;
    return state;
}

// ---- Defaults of the neighbours ----

bool RefreshPrintRun::AnalyseLabelForPrint() {
    ModelState& m = Model();
    FieldRecord* t = FieldTableAddress();
    // Without a table the answer is no, and the pass then opens no links.
    if (!t) return false;
    // The first used field with a live source settles the answer, since the pass only asks whether
    // links are needed at all.
    for (int i = 0; i < m.slotCount; ++i)
        if (t[i].inUse && HasLiveDbSource(t[i])) return true;
    return false;
}

bool RefreshPrintRun::FormCounterValue(int index, std::string& value) {
    FieldTable* table = GetFieldTable();
    FieldView f;
    if (!table || !table->Read(index, f)) return false;
    table->SetCounterLabelNumber(index, CurrentLabelNumber());
    // The view was read before the table got the new label number, so the copy has to be set as
    // well or the value would be formed for the old label.
    f.counter.labelNumber = CurrentLabelNumber();
    value = CounterValueForLabel(f.value, f.mask, f.counter, f.counter.labelNumber);
    // An empty value is reported as failure, although the label number has been stored by then.
    return !value.empty();
}

void RefreshPrintRun::FitRectToTextWidth(FieldRecord& r, int /*index*/, int width) {
    RECT rect = RectOf(r);
    // Free angles are handled as unrotated, the same rule ResizeBarcode applies to barcodes.
    SetRectLengthRotated(rect, width, IsFreeAngle(r.rotation) ? 0 : r.rotation);
    StoreRect(r, rect);
}

int RefreshPrintRun::FieldCodePage(const FieldRecord& r) {
    // Only a field with this override bit set has its own font consulted. Others use the Western
    // code page.
    if (!(r.overrideFlags & 1)) return kWesternCodePage;
    const int charset = CharsetOfFace(SlotString(r.fontName, sizeof r.fontName).c_str());
    if (charset == DEFAULT_CHARSET || charset == ANSI_CHARSET) return kWesternCodePage;
    CHARSETINFO info{};
    // With TCI_SRCCHARSET the function expects the character set number itself in the pointer
    // argument, hence the cast. The Russian character set, for example, yields code page 1251.
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(charset)), &info, TCI_SRCCHARSET))
        return kWesternCodePage;
    return static_cast<int>(info.ciACP);
}

// An unknown number gives an empty text, so a message built from it still has its service name and
// details.
std::string RefreshShell::Text(int number) {
    switch (number) {
    case kTextDbNotConnected: return "The database server is not connected:";
    case kTextDbRequestError: return "The database server has no data for the request:";
    case kTextDbErrorTitle: return "Database error";
    case kTextDbNakReceived: return "The database server refused the request:";
    default: return {};
    }
}

bool BarcodeLayout::BarcodeContentChangesSize(const KindData& kd, const std::string& /*oldContent*/,
                                              const std::string& /*newContent*/, int /*rotation*/) {
    // The default decides by the option bit alone and ignores the contents: options 0x08 give
    // false, options 0 give true.
    return !(kd.barcode.options & kBarKeepsSize);
}

// Splits the expression at each "+" and adds up the current lengths of the fields it finds. Two
// fields of 3 and 5 characters, one of them a counter, give length 8, hasCounter true and the
// result true. A second counter makes the result false.
bool BarcodeLayout::CheckLinkCounterOrder(const std::string& expression, bool& hasCounter, int& length) {
    hasCounter = false;
    length = 0;
    int counters = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = expression.find('+', start);
        const std::string operand = expression.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const int k = FindFieldInExpression(operand);
        // An operand that names no field adds neither length nor counter.
        if (k >= 0) {
            int isCounter = 0;
            length += static_cast<int>(GetFieldValue(1, kDbValueMax, k, &isCounter, nullptr).size());
            counters += isCounter;
        }
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    hasCounter = counters > 0;
    return counters <= 1;
}

// An empty result means that no Windows font applies. A text field that uses one but has no face
// name gets the default face.
std::string BarcodeLayout::FieldFontName(const FieldRecord& r) {
    const bool textKind = r.kind == kKindText || r.kind == kKindCounterText || r.kind == kKindMultiText;
    if (!textKind || !UsesWindowsFont(r)) return {};
    std::string face = SlotString(r.fontName, sizeof r.fontName);
    return face.empty() ? kDefaultFace : face;
}

bool SymbolFields::IsQuotedLiteral(const std::string& text) {
    // Leading blanks are allowed before the opening quote.
    const std::size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos || text[a] != '"') return false;
    for (std::size_t i = a + 1; i < text.size(); ++i) {
        // A backslash skips the next character, so an escaped quote does not close the literal. A
        // text with no closing quote is not a literal.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        else if (text[i] == '"') return true;
    }
    return false;
}

namespace {

// The "+" that ends the operand at pos; a quoted literal may hold one.
std::size_t OperandEnd(const std::string& text, std::size_t pos) {
    bool quoted = false;
    for (std::size_t i = pos; i < text.size(); ++i) {
        // Backslashes count only inside quotes. In "a+b"+C, with the quotes part of the text, the
        // first plus is passed over and the result is position 5.
        if (quoted && text[i] == '\\' && i + 1 < text.size()) ++i;
        else if (text[i] == '"') quoted = !quoted;
        else if (!quoted && text[i] == '+') return i;
    }
    return std::string::npos;
}

}  // namespace

// Joins the operands of a template into one text. With a field Price holding 12, the template "No.
// "+Price gives No. 12. The result is false when nothing came out.
bool SymbolFields::ExpandFieldReferences(const std::string& templateText, std::string& out) {
    out.clear();
    std::size_t pos = 0;
    do {
        const std::size_t plus = OperandEnd(templateText, pos);
        const std::string operand =
            templateText.substr(pos, plus == std::string::npos ? std::string::npos : plus - pos);
        if (IsQuotedLiteral(operand)) {
            // The literal without its quotes, its backslash escapes resolved.
            const std::size_t a = operand.find('"');
            for (std::size_t i = a + 1; i < operand.size() && operand[i] != '"'; ++i) {
                if (operand[i] == '\\' && i + 1 < operand.size()) ++i;
                out += operand[i];
            }
        } else {
            const int k = FindFieldInExpression(templateText.substr(pos));
            // An operand that matches no field is left out without stopping the rest.
            if (k >= 0) {
                std::string value = GetFieldValue(1, kDbTextMax, k, nullptr, nullptr);
                // Date codes are expanded in field values, while literals are copied as written.
                ExpandDateCodes(value);
                out += value;
            }
        }
        // Continues behind the plus. After the last operand the position is set to the end, which
        // stops the loop.
        pos = plus == std::string::npos ? templateText.size() : plus + 1;
    } while (pos < templateText.size());
    return !out.empty();
}

// ---- Database values ----

int RequestDbItem(int link, const std::string& item, std::string& out, int max) {
    // Remembered before the request, so that an error text built afterwards can name the item.
    Refresh().lastDbItemName = item;
    return DataLinkServices().Request(link == 0 ? 1 : link, item.c_str(), out, max);
}

// Gets one value and fits it to the mask's length. The result is the length after fitting, or the
// request's own result when that is 0 or negative.
int GetDbFieldValue(int link, const char* item, std::string& out, int max, const std::string& templateText,
                    int zeroFill) {
    const std::string name = item ? item : "";
    int n;
    // This item name is answered from the refresh state, without a request to any link.
    if (name == kDbFakeItem) {
        out = Refresh().fakeDbValue.substr(0, static_cast<std::size_t>(std::max(0, max)));
        n = static_cast<int>(out.size());
    } else {
        n = RequestDbItem(link, name, out, max);
    }
    // Failures and empty values are not filled up, so a caller still sees the original result.
    if (n <= 0 || templateText.empty()) return n;
    // The mask counts here only by its length, limited by max. With six characters "ABCDEFGH" is
    // cut to "ABCDEF", and "42" becomes "420000" with zero fill or "42" and four blanks without.
    const std::size_t length = std::min<std::size_t>(templateText.size(), static_cast<std::size_t>(std::max(0, max)));
    if (out.size() > length) out.resize(length);
    else out.append(length - out.size(), zeroFill ? '0' : ' ');
    return static_cast<int>(out.size());
}

// Moves each open link on by one skip command. The first failure is reported and ends the loop, so
// links with higher numbers are not sent the command.
int SendSkipToLinks() {
    DataLinks& links = DataLinkServices();
    for (int link = 1; link <= kDbLinkCount; ++link) {
        if (!links.LinkOpen(link)) continue;
        const int r = links.Execute(link, kDbSkipCommand);
        if (r != 0) {
            ReportDbResult(link, r);
            return r;
        }
    }
    return 0;
}

void ReportDbResult(int link, int result) {
    switch (result) {
    case kDbEndOfData: DbErrorBox(link, kTextDbRequestError, nullptr); break;
    case kDbNoAnswer: DbErrorBox(link, kTextDbNakReceived, nullptr); break;
    // A refusal is passed over without a message, like success. Results not listed here are shown
    // as a missing connection.
    case kDbRefused:
    case 0: break;
    default: DbErrorBox(link, kTextDbNotConnected, nullptr); break;
    }
}

std::string DbErrorText(int link, int textNumber, const char* extra) {
    RefreshShell& shell = RefreshShellServices();
    // A link number out of range leaves service and topic empty, and the message is still built.
    const ServerLinkSlot* slot = LinkSlot(link);
    const std::string service = slot ? SlotString(slot->service, sizeof slot->service) : "";
    const std::string topic = slot ? SlotString(slot->topic, sizeof slot->topic) : "";
    // Only the shell's text is cut to the limit. The names added below come on top of it.
    std::string text = shell.Text(textNumber).substr(0, kDbMessageTextMax);
    text += " \"" + service + "\"";
    if (textNumber == kTextDbRequestError) text += " (" + service + ":" + topic + ">" + Refresh().lastDbItemName + ")";
    if (extra && *extra) text += std::string("(") + extra + ")";
    return text;
}

int DbErrorBox(int link, int textNumber, const char* extra) {
    RefreshShell& shell = RefreshShellServices();
    const std::string text = DbErrorText(link, textNumber, extra);
    const std::string title = shell.Text(kTextDbErrorTitle).substr(0, kDbTitleMax);
    const int result = shell.ShowMessageBox(text, title, MB_OK | MB_ICONHAND);
    // Cleared only after the text was built and shown, so a later message cannot repeat an old
    // item name.
    Refresh().lastDbItemName.clear();
    return result;
}

// Reports a failed field request. Unlike ReportDbResult it respects the print run's suppression
// and passes the item name on.
void ShowDbError(int link, int result, const char* name) {
    if (result == 0 || result == kDbNothing) return;
    RefreshPrintRun& print = RefreshPrintServices();
    if (print.DbErrorsSuppressed()) return;
    if (result == kDbEndOfData) DbErrorBox(link, kTextDbRequestError, name);
    else if (result == kDbNoAnswer) DbErrorBox(link, kTextDbNakReceived, name);
    else DbErrorBox(link, kTextDbNotConnected, nullptr);
    // Tells the print run that a message has appeared. Suppressed errors return earlier and are
    // not counted as shown.
    print.DbErrorShown();
}

}  // namespace tg
