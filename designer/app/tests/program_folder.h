// A program folder of its own for one test: Tagdesk with its language
// files, logo library, a recording driver, a configuration file and a
// label.ini as the test wants them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tg_field_record.h"

namespace tgtest_app {

enum class ConfigState { Good, Missing, BadChecksum, BadStamp };

struct FolderOptions {
    bool languageFiles = true;            // eng.lng and dem.lng
    std::string countryDll = "eng.lng";   // empty: no key
    ConfigState config = ConfigState::Good;
    std::string driver = "TESTORD";       // printer slot 0
    std::string device;                   // its port; empty: folder\out.prn
    std::string driverParams;             // its driver's options
    std::string editPassword, exitPassword;
    bool skipStartScreen = true;
    std::string moreIni;                  // further label.ini lines
};

// The folder of this test program: the build's program directory.
std::string BinDir();
std::string ReadText(const std::string& path);
// The file's last-write time; 0 when it is not there.
std::uint64_t LastWrite(const std::string& path);
// How often piece occurs in text (overlaps counted).
int Count(const std::string& text, const std::string& piece);
void WriteText(const std::string& path, const std::string& text);
// The build's run folder (beside the program directory), which the README's
// run command starts Tagdesk from, and the names of its files.
std::string RunDir();
std::vector<std::string> FilesIn(const std::string& folder);
// A fresh folder under the test tree holding a copy of the run folder's
// files, so that a test leaves the user's set-up as it was.
std::string CopyOfRunFolder(const std::string& name);
// A fresh folder under the test tree; the driver log is folder\driver.log
// (also put into TAGMARO_TESTDRV_LOG for the programs the test starts).
std::string MakeProgramFolder(const std::string& name, const FolderOptions& options = FolderOptions{});
// The used fields of a label file; the model is left empty.
std::vector<tg::FieldRecord> UsedFieldsOf(const std::string& path);
void WriteConfig(const std::string& folder, const FolderOptions& options);
std::string Ini(const std::string& folder, const char* section, const char* key);
// A new label with the fields addFields adds, written to path; false when
// it could not be written. The model is left empty.
bool WriteLabelOf(const std::string& path, const std::function<void()>& addFields);
// A label file with one text field "T1", laid out across x down on its
// sheet, for that printer driver (none: the label names none); false when
// it could not be written. The model is left empty.
// A left-aligned text field in printer font 1, which the recording driver
// measures; marker and mask as the field's source takes them.
tg::KindData PrinterFontText(const char* name, const char* value, char marker, const char* mask);
// A left-aligned fixed text in a Windows font.
tg::KindData WindowsFontText(const char* name, const char* value);
// A left-aligned fixed multi-line text of that name in a Windows font.
tg::KindData WindowsFontMultiText(const char* name);
// LOT in printer font 1 with that value, STAMP built from LOT, SRC "0042"
// and the counter "&SRC" that follows it; the model is left empty.
bool WriteLinkedLabel(const std::string& path, const char* lotValue);
bool WriteTestLabel(const std::string& path, int across = 1, int down = 1, const std::string& value = {},
                    int fontNumber = 0, const std::string& driverName = {});

}  // namespace tgtest_app
