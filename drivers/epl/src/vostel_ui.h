// Vostel's dialogs and string table from the plug-in's own resources.
#pragma once
#include "epl_driver.h"

namespace vostel {

class ResourceUi : public Ui {
public:
    explicit ResourceUi(HINSTANCE module) : module_(module) {}
    std::string Text(int id) override;
    bool SelectPort(HWND parent, const std::vector<std::string>& ports, std::string* chosen) override;
    void RunService(HWND parent, ServiceSession& session) override;
    void DriverInfo(HWND parent) override;
    void ShowError(const char* text, const char* caption) override;

private:
    HINSTANCE module_;
};

}  // namespace vostel
