// Fakes of Vostel's collaborators, written from what the contract says the
// real ones answer: a port that keeps the bytes, a UI that answers as an
// operator would, and a host service callback.
#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "epl_driver.h"

namespace vostel_test {

struct PortLog {
    struct Opening {
        std::string name, document;
        bool overwrite;
    };
    std::vector<Opening> opens;
    std::map<std::string, std::string> bytes;  // by port name
    std::string all;
    int closes = 0;
    bool failWrites = false;   // every write delivers nothing
    bool cancel = false;       // the operator answers the write-error dialog with Cancel
    bool failOpen = false;
    int aborts = 0;
    int keepOpen = 0;          // the last keep-open wish a port was given
};

class MemoryPort : public vostel::Port {
public:
    explicit MemoryPort(std::shared_ptr<PortLog> log) : log_(std::move(log)) {}
    bool Open(const std::string& name, const std::string& document, bool overwrite) override {
        log_->opens.push_back({name, document, overwrite});
        if (log_->failOpen) return false;
        name_ = name;
        open_ = true;
        return true;
    }
    bool Write(const void* data, std::size_t n) override {
        if (!open_ || log_->failWrites) return false;
        log_->bytes[name_].append(static_cast<const char*>(data), n);
        log_->all.append(static_cast<const char*>(data), n);
        return true;
    }
    void Close() override {
        if (open_) ++log_->closes;
        open_ = false;
    }
    bool IsOpen() const override { return open_; }
    void SetAbort() override { ++log_->aborts; }
    bool Cancelled() const override { return log_->cancel; }
    void SetKeepOpen(int flag) override { log_->keepOpen = flag; }

private:
    std::shared_ptr<PortLog> log_;
    std::string name_;
    bool open_ = false;
};

class MemoryPorts : public vostel::PortFactory {
public:
    std::shared_ptr<PortLog> log = std::make_shared<PortLog>();
    std::unique_ptr<vostel::Port> NewPort() override { return std::make_unique<MemoryPort>(log); }
};

// The texts of the plug-in's string table.
inline std::string StringTableText(int id) {
    static const std::map<int, std::string> texts = {
        {1000, " "},   {1001, "ThermTransfer"}, {1002, "DirectThermal"}, {1003, "Normal"},
        {1004, "Peel Off"}, {1005, "Gap"},      {1006, "Black Mark"},
    };
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

class FakeUi : public vostel::Ui {
public:
    // What the operator does in the SERVICE dialog.
    bool setPosition = false;
    int position = 0;
    bool calibrate = false;
    // SELECTPORT.
    bool selectOk = true;
    std::string select;  // empty: keeps the preselected port
    std::vector<std::string> offered;
    std::string preselected;
    int services = 0;
    std::string servicePort;
    std::vector<bool> sent;
    std::vector<std::string> errors;

    std::string Text(int id) override { return StringTableText(id); }
    bool SelectPort(HWND, const std::vector<std::string>& ports, std::string* chosen) override {
        offered = ports;
        preselected = *chosen;
        if (!selectOk) return false;
        *chosen = select.empty() ? (chosen->empty() ? ports.front() : *chosen) : select;
        return true;
    }
    void RunService(HWND, vostel::ServiceSession& session) override {
        ++services;
        servicePort = session.port();
        if (setPosition) sent.push_back(session.SetPosition(position));
        if (calibrate) sent.push_back(session.Calibrate());
    }
    void DriverInfo(HWND) override {}
    void ShowError(const char* text, const char* caption) override {
        errors.push_back(std::string(caption) + ": " + text);
    }
};

// The host's service callback as the contract describes it.
struct FakeHost {
    std::vector<int> codes;
    std::string dateValue = "24.12.26";        // what every date macro becomes
    std::vector<std::string> askedNames;       // service code 18
    std::vector<std::pair<std::string, std::string>> slots;  // driver, port
    int lengthAnswer = 0;
    BarcodeLengthRequest lastLength{};
    std::string lastLengthData;
    std::vector<std::pair<int, int>> progress;  // code, value
};

FakeHost& Host();
int WINAPI FakeService(int code, tg::PtrWord arg);

inline tg::PtrWord Word(const void* p) { return reinterpret_cast<tg::PtrWord>(p); }

}  // namespace vostel_test
