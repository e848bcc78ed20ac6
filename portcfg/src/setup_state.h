// Portmanz's program state without windows: the setup file, the two
// configuration images (as last loaded or saved, and as edited), the layout
// flags, the page and the edit lock.
#pragma once
#include <string>
#include <vector>

#include "tg_config.h"

namespace portmanz {

constexpr char kDefaultSetupFile[] = "TAGDESK.CFG";
constexpr int kRowsPerPage = 12;
constexpr int kPageCount = 3;
// The last page holds printers 25..32: 8 rows.
constexpr int kRowsOnLastPage = tg::kConfigSlots - kRowsPerPage * (kPageCount - 1);
// Longest setup file name taken from its edit: a whole path, so that a
// long one is never cut into another file's name.
constexpr int kSetupFileChars = 259;

// Results of Save beyond tg_config's.
enum SaveResult : int {
    kSaveNothing = 2,  // no setup file name
};

// What writing the table in a shorter layout leaves out, as printer
// numbers (1-32).
struct LayoutLoss {
    std::vector<int> slots;     // printers beyond the layout that hold anything
    std::vector<int> aliases;   // printers whose alias the layout has no room for
    std::vector<int> cutTexts;  // printers whose port or parameter text is cut
    bool Any() const { return !slots.empty() || !aliases.empty() || !cutTexts.empty(); }
};

class SetupState {
public:
    std::string setupFile = kDefaultSetupFile;
    bool oldFormat = false;  // -O: a plain Save writes "L2"
    tg::ConfigRecord baseline{};
    tg::ConfigRecord edited{};
    int page = 0;
    bool aliasMode = false;

    // LoadSetupFile into the baseline; the edited image becomes a copy.
    // A file that cannot be read leaves both images empty (never the
    // damaged bytes under an edit). Locks editing when the loaded table has
    // an edit password. Returns tg_config's result.
    int Load();
    // Writes the edited image in the given layout (a choice for this save
    // only). The baseline becomes what the file now holds: the whole edited
    // image for "L5" or when the layout lost nothing; otherwise the shorter
    // table, so that what it left out still counts as unsaved. On failure
    // nothing changes. 1 written, 0 cannot create,
    // tg::kConfigPasswordNotKept, or kSaveNothing.
    // passwordsOf: the passwords the file keeps (another protected file's,
    // given for this save), else the table's own.
    int Save(tg::ConfigLayoutId layout, const tg::ConfigRecord* passwordsOf = nullptr);
    int Save() { return Save(PlainSaveLayout()); }
    // The layout of a plain Save.
    tg::ConfigLayoutId PlainSaveLayout() const { return oldFormat ? tg::ConfigLayoutId::L2 : tg::ConfigLayoutId::L5; }
    LayoutLoss LossIn(tg::ConfigLayoutId layout) const;
    bool IsSetupChanged() const;
    // A save would overwrite a readable file with an edit password other
    // than the loaded table's: target receives that file's table, whose
    // password must be given first.
    bool TargetNeedsPassword(tg::ConfigRecord& target) const;

    // Editing is allowed once the edit password has been given (or when
    // there is none).
    bool Unlocked() const { return unlocked_; }
    bool HasEditPassword() const;
    // True (and unlocked) when typed is the edit password.
    bool Unlock(const char* typed);
    // The edit password was given in the password dialog.
    void GrantEditAccess() { unlocked_ = true; }

    int SlotOfRow(int row) const { return kRowsPerPage * page + row; }
    static bool RowOnPage(int page, int row) { return row >= 0 && row < (page == kPageCount - 1 ? kRowsOnLastPage : kRowsPerPage); }

    tg::PrinterSlot Slot(int slot) const { return tg::GetPrinterSlot(edited, slot); }
    // The setters store what the dialog gives, within the field widths.
    void SetPort(int slot, const std::string& text);   // upper-cased
    void SetAlias(int slot, const std::string& text);
    void SetDriver(int slot, const std::string& name);  // upper-cased; parameters cleared
    void SetCharTable(int slot, int number);
    void SetParams(int slot, const std::string& text);

private:
    bool unlocked_ = true;
};

// The language file "cfg" + CountryDLL up to its first "." + "32.lng" in
// programDir (which ends with a backslash).
std::string LanguageFilePath(const std::string& programDir, const std::string& countryDll);
// The file-name part of CountryDLL (after a drive and the last backslash).
std::string LanguageCode(const std::string& countryDll);
// What the service callback answers for the language code: its first two
// characters as first + second x 256.
int LanguageChars(const std::string& languageCode);

}  // namespace portmanz
