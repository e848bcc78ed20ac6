// Driver plug-ins as Portmanz sees them: the "*.D32" files of the program
// folder, loaded for a moment and asked through their query entry
// (ordinal 40) only.
#pragma once
#include <string>
#include <vector>

#include "tg_driver_contract.h"

namespace portmanz {

constexpr char kDriverExtension[] = "D32";
// The driver record keeps 14 characters of a name.
constexpr int kStoredDriverChars = 14;

// The base names (without folder and extension) of the plain files that
// match folder + "*.D32", sorted; names longer than a slot keeps are left
// out. folder ends with a backslash.
std::vector<std::string> FindDriverFiles(const std::string& folder);

// The file a slot's driver name stands for, in folder: the name with the
// driver prefix "L" when that file exists, else the name as it is.
// Empty for a name that is not a plain file name (a folder part, a drive,
// "..") or for an empty name.
std::string DriverFilePath(const std::string& folder, const std::string& name);

// One driver plug-in, loaded while the object lives; usable only when the
// file loaded and exports ordinal 40.
class DriverProbe {
public:
    explicit DriverProbe(const std::string& path);
    ~DriverProbe();
    DriverProbe(const DriverProbe&) = delete;
    DriverProbe& operator=(const DriverProbe&) = delete;

    bool Usable() const { return query_ != nullptr; }
    int Query(tg::PtrWord value, int code) const;

    // DQ_INIT, DQ_MODEL_TABLE, DQ_EXIT. False when the driver answers 0 or
    // hands no table.
    bool ModelTable(std::vector<std::string>& words) const;
    // DQ_INIT, DQ_SET_SERVICE_CALLBACK, DQ_SET_CODE_PAGE,
    // DQ_DRIVER_INFO_DIALOG, DQ_EXIT.
    void ShowInfo(DriverServiceCallbackFn service, int codePage) const;

private:
    void* module_ = nullptr;
    GetPrinterNameFn query_ = nullptr;
};

}  // namespace portmanz
