// The print run's database links: the links the label's fields use are
// opened for a job, moved to their first record, read per label and closed
// at the job's end; the same links serve the variable-field refresh.
#include "tg_data_links.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_print_run.h"
#include "tg_refresh.h"
#include "run_internal.h"
#include "tg_server_links.h"

namespace tgprint {
namespace {

constexpr std::uint8_t kNoLink = 255;
constexpr std::uint8_t kNoElementData = 127;
constexpr const char* kGotoTopCommand = "GOTO TOP";

bool TextOrBarcode(int kind) {
    return kind == tg::kKindText || kind == tg::kKindCounterText || kind == tg::kKindBarcode ||
           kind == tg::kKindCounterBarcode;
}

}  // namespace

// The link byte of a database-fed field ("#"); 255 for any other.
std::uint8_t DatabaseLinkByte(const tg::FieldRecord& f) {
    const auto db = static_cast<std::uint8_t>(tg::kSourceDatabase);
    switch (f.kind) {
    case tg::kKindText:
    case tg::kKindCounterText: return f.kd.text.marker == tg::kSourceDatabase ? f.kd.text.dbLink : kNoLink;
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode: return f.kd.barcode.marker == tg::kSourceDatabase ? f.kd.barcode.dbLink : kNoLink;
    case tg::kKindBitmap: return f.kd.picture.marker == db ? f.kd.picture.dbLink : kNoLink;
    case tg::kKindMultiText: return f.kd.multi.marker == tg::kSourceDatabase ? f.kd.raw[tg::kMultiDbLink] : kNoLink;
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode: return ReadU16(f.kd.raw + tg::kSymbolMarker) == db ? f.kd.raw[tg::kSymbolDbLink] : kNoLink;
    // Its marker word lies after its flags, not where the symbols keep theirs.
    case tg::kKindRfid: return f.kd.rfid.marker == db ? f.kd.raw[tg::kRfidDbLink] : kNoLink;
    default: return kNoLink;
    }
}

bool SymbolFedByLinks(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode: return DatabaseLinkByte(f) != kNoLink;
    case tg::kKindMaxiCode: {
        // A part counts when it names a column: the message always, the
        // other three with a primary message only.
        const tg::MaxiCodeKindData& m = f.kd.maxi;
        for (int part = 0; part < static_cast<int>(std::size(m.markers)); ++part) {
            const std::uint8_t b = m.markers[part];
            if ((part == 0 || m.primary) && b != kNoElementData && IsPlainAsciiChar(b) && m.parts[part][0])
                return true;
        }
        return false;
    }
    default: return false;
    }
}

bool ParseNamedLink(const char* name, std::size_t size, int& link, std::string& item) {
    const std::string text(name, strnlen(name, size));
    if (text.empty() || text[0] != '@') return false;
    link = 1;
    std::size_t start = 1;
    if (text.size() > 1 && text[1] >= '1' && text[1] <= '4') {
        link = text[1] - '0';
        start = 2;
    }
    item = text.substr(start);
    return true;
}

int PrintDataLinks::ConnectServer(int link) { return tgcmd::OpenServerLink(link); }
void PrintDataLinks::DisconnectServer(int link) { tgcmd::CloseServerLink(link); }

bool PrintDataLinks::OpenLinkByte(std::uint8_t b) {
    if (b == kNoLink) return true;
    return OpenLink(b == 0 ? 1 : b);
}

bool PrintDataLinks::OpenLink(int link) {
    if (link < 1 || link > tg::kDbLinkCount) return true;
    if (open_[link]) return true;
    if (ConnectServer(link) != 0) {
        // A job that cannot start tells the operator; a refresh without its
        // server keeps the stored values, as a label without links does.
        if (RunState().printing) tg::DbErrorBox(link, tgcmd::kTextLinkNotOpened, nullptr);
        return false;
    }
    open_[link] = true;
    return true;
}

bool PrintDataLinks::OpenPrintLinks() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return true;
    bool ok = true;
    for (int i = 0; i < m.slotCount && ok; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || (IsDisabled(f) && !TextOrBarcode(f.kind))) continue;
        SetFieldPrintSide(i);
        if (f.kind == tg::kKindMaxiCode) {
            for (std::uint8_t b : f.kd.maxi.markers)
                if (b != kNoElementData && IsPlainAsciiChar(b) && !(ok = OpenLinkByte(b))) break;
        } else if (f.kind == tg::kKindMagstripe) {
            for (std::uint8_t b : f.kd.stripe.markers)
                if (b != kNoElementData && IsPlainAsciiChar(b) && !(ok = OpenLinkByte(b))) break;
        } else {
            ok = OpenLinkByte(DatabaseLinkByte(f));
        }
    }
    for (int i = 0; i < m.slotCount && ok; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        int link = 0;
        std::string item;
        if (!f.inUse || IsDisabled(f) || !TextOrBarcode(f.kind)) continue;
        if (!ParseNamedLink(f.kd.common.name, sizeof f.kd.common.name, link, item)) continue;
        SetFieldPrintSide(i);
        ok = OpenLink(link);
    }
    if (!ok) ClosePrintLinks();
    return ok;
}

bool PrintDataLinks::LinkOpen(int link) { return link >= 1 && link <= tg::kDbLinkCount && open_[link]; }

bool PrintDataLinks::GotoTop() {
    for (int link = 1; link <= tg::kDbLinkCount; ++link) {
        if (!open_[link]) continue;
        const int r = tgcmd::SendServerExecute(link, kGotoTopCommand);
        if (r != 0) {
            tg::ReportDbResult(link, r);
            return false;
        }
    }
    records_ = 0;
    return true;
}

int PrintDataLinks::Execute(int link, const char* command) { return tgcmd::SendServerExecute(link, command); }

int PrintDataLinks::Request(int link, const char* item, std::string& out, int max) {
    return tgcmd::RequestServerItem(link, item, out, max);
}

bool PrintDataLinks::FetchNamedFields() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return true;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        int link = 0;
        std::string item;
        if (!f.inUse || IsDisabled(f) || !TextOrBarcode(f.kind)) continue;
        if (!ParseNamedLink(f.kd.common.name, sizeof f.kd.common.name, link, item) || !open_[link]) continue;
        SetFieldPrintSide(i);
        const bool barcode = f.kind == tg::kKindBarcode || f.kind == tg::kKindCounterBarcode;
        char* value = barcode ? f.kd.barcode.value : f.kd.text.value;
        const char* mask = barcode ? f.kd.barcode.mask : f.kd.text.mask;
        std::string got;
        const int n = tg::GetDbFieldValue(link, item.c_str(), got, tg::kDbValueMax,
                                          std::string(mask, strnlen(mask, tg::kDbValueMax + 1)), barcode ? 1 : 0);
        if (n < 0) {
            tg::ShowDbError(link, n, item.c_str());
            return false;
        }
        // Bounded where it is stored: the value slot holds 77 characters.
        std::memset(value, 0, tg::kDbValueMax + 1);
        std::memcpy(value, got.data(), std::min<std::size_t>(got.size(), tg::kDbValueMax));
    }
    return true;
}

void PrintDataLinks::FetchPrintLinks() { FetchNamedFields(); }

void PrintDataLinks::ClosePrintLinks() {
    // Another program asked to keep the links (and the channel) open.
    if (keptOpen_) return;
    for (int link = 1; link <= tg::kDbLinkCount; ++link) {
        if (!open_[link]) continue;
        DisconnectServer(link);
        open_[link] = false;
    }
}

bool PrintDataLinks::AnyOpen() const {
    return std::any_of(std::begin(open_) + 1, std::end(open_), [](bool b) { return b; });
}

PrintDataLinks& JobDataLinks() {
    static PrintDataLinks links;
    return links;
}

bool LabelUsesDataLinks() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return false;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        int link = 0;
        std::string item;
        if (!f.inUse) continue;
        // The kinds this run prints from the links; the others are left out.
        if (TextOrBarcode(f.kind) && DatabaseLinkByte(f) != kNoLink) return true;
        if (!IsDisabled(f) && SymbolFedByLinks(f)) return true;
        if (!IsDisabled(f) && StripeOrRfidFromDatabase(f)) return true;
        if ((f.kind == tg::kKindMultiText || f.kind == tg::kKindBitmap) && !IsDisabled(f) &&
            DatabaseLinkByte(f) != kNoLink)
            return true;
        if (!IsDisabled(f) && TextOrBarcode(f.kind) && ParseNamedLink(f.kd.common.name, sizeof f.kd.common.name, link, item))
            return true;
    }
    return false;
}

}  // namespace tgprint
