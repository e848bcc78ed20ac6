// The database links of a print job and of the variable-field refresh,
// over the command server's server links.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "tg_field_record.h"
#include "tg_refresh.h"

namespace tgprint {

class PrintDataLinks : public tg::DataLinks {
public:
    // Opens every link the printable fields use; on a failure (the operator
    // is told) every link is closed again.
    bool OpenPrintLinks() override;
    bool LinkOpen(int link) override;
    // "GOTO TOP" to every open link; the job's record counter starts again.
    bool GotoTop() override;
    int Execute(int link, const char* command) override;
    int Request(int link, const char* item, std::string& out, int max) override;
    // The current values of the fields named "@[n]item".
    void FetchPrintLinks() override;
    bool FetchNamedFields();
    // Nothing while another program keeps the links open.
    void ClosePrintLinks() override;
    bool AnyOpen() const;
    // SETKEEPOPEN of another program: the links outlive the job.
    void SetKeptOpen(bool kept) { keptOpen_ = kept; }
    int records() const { return records_; }
    void CountRecord() { ++records_; }

protected:
    // The command server's counted links.
    virtual int ConnectServer(int link);
    virtual void DisconnectServer(int link);

private:
    bool OpenLinkByte(std::uint8_t b);
    bool OpenLink(int link);
    bool open_[tg::kDbLinkCount + 1] = {};
    int records_ = 0;
    bool keptOpen_ = false;
};

// The one set of links of the print run and the refresh.
PrintDataLinks& JobDataLinks();
// The link byte of a database-fed field ("#"; 0 stands for link 1), 255
// (no link) for any other.
std::uint8_t DatabaseLinkByte(const tg::FieldRecord& f);
// A field name "@" [1-4] item: the link (1 without a digit) and the item.
bool ParseNamedLink(const char* name, std::size_t size, int& link, std::string& item);
// Whether a text, barcode or symbol field of the label takes its data from
// a link at print time.
bool LabelUsesDataLinks();
// A PDF417, Data Matrix, Codablock F or QR Code field fed by a database, or a MaxiCode
// field with a part from one: each label prints its record.
bool SymbolFedByLinks(const tg::FieldRecord& f);

}  // namespace tgprint
