// What the core tests put around a Pelo driver: a port that keeps the
// stream, a screen that records what was shown, and a service callback that
// answers as the contract says Tagdesk's does.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "srp_driver.h"

namespace pelo_test {

struct Sink {
    std::string bytes;
    int opens = 0;
    std::string port;
    std::string document;
    bool overwrite = false;
    bool aborted = false;
    int keepOpen = 0;
    int keptClosed = 0;
    // Writes fail once this many bytes went out (-1: never); with cancel the
    // operator answered the write-error dialog of that write with Cancel.
    long failAfter = -1;
    bool cancel = false;
};

class MemoryPort : public pelo::Port {
public:
    explicit MemoryPort(std::shared_ptr<Sink> sink) : sink_(std::move(sink)) {}
    bool Open(const std::string& port, const std::string& document, bool overwrite) override {
        open_ = true;
        ++sink_->opens;
        sink_->port = port;
        sink_->document = document;
        sink_->overwrite = overwrite;
        cancelled_ = false;
        return true;
    }
    bool Write(const void* data, std::size_t n) override {
        if (!open_ || sink_->aborted) return false;
        if (sink_->failAfter >= 0 && static_cast<long>(sink_->bytes.size() + n) > sink_->failAfter) {
            cancelled_ = sink_->cancel;
            return false;
        }
        sink_->bytes.append(static_cast<const char*>(data), n);
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void SetAbort() override { sink_->aborted = true; }
    void SetKeepOpen(int flag) override { sink_->keepOpen = flag; }
    void SetStatusCallback(DriverServiceCallbackFn) override {}
    void CloseKept() override { ++sink_->keptClosed; }
    bool Cancelled() const override { return cancelled_; }

private:
    std::shared_ptr<Sink> sink_;
    bool open_ = false;
    bool cancelled_ = false;
};

struct FakeScreen : pelo::Screen {
    std::vector<std::pair<int, std::string>> texts;  // loadable resource texts
    int infoShown = 0;
    int infoLanguage = -1;
    std::vector<std::string> messages;
    bool LoadText(int number, std::string* out) override {
        for (const auto& t : texts)
            if (t.first == number) {
                *out = t.second;
                return true;
            }
        return false;
    }
    void ShowDriverInfo(const pelo::Driver& driver) override {
        ++infoShown;
        infoLanguage = driver.language();
    }
    void StopMessage(const char* text, const char* caption) override {
        messages.push_back(std::string(caption) + ": " + text);
    }
};

// The host's service callback as the contract describes its answers.
struct ServiceLog {
    std::string language = "ENG.LAN";
    std::vector<std::string> calls;
    int lengthModules = 0;  // DS_BARCODE_LENGTH answer per module of width
};
ServiceLog& Service();
int WINAPI FakeService(int code, tg::PtrWord arg);

// A driver on a memory port with the fake service callback.
struct Fixture {
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    FakeScreen screen;
    pelo::Driver drv{std::make_unique<MemoryPort>(sink), screen};

    explicit Fixture(const char* options = "SRP770 FLASH", bool withService = true) {
        Service() = ServiceLog{};
        if (withService) drv.Query(reinterpret_cast<tg::PtrWord>(&FakeService), DQ_SET_SERVICE_CALLBACK);
        Options(options);
    }
    void Options(const char* options) { drv.Query(reinterpret_cast<tg::PtrWord>(options), DQ_SET_OPTIONS); }
    std::intptr_t Q(int code, tg::PtrWord value = 0) { return drv.Query(value, code); }
    std::intptr_t QText(int code, const char* text) { return drv.Query(reinterpret_cast<tg::PtrWord>(text), code); }
    // Query 133 and 37 as the print run sends them before a job.
    void TemplateMode(bool on) {
        std::int32_t flag = on ? 1 : 0;
        drv.Query(reinterpret_cast<tg::PtrWord>(&flag), DQ_FULL_SETUP_FLAG);
        QText(DQ_SET_EXTRA_FILE, "");
    }
    int Start(int copies = 1, int speed = 0, int density = 0, int cut = 0, int length = 400, int width = 832) {
        return drv.StartPrintLabel("lpt1", "label", copies, length, width, 0, speed, density, cut);
    }
    std::string Take() {
        std::string s = sink->bytes;
        sink->bytes.clear();
        return s;
    }
    int Text(int x, int y, const char* text, int font = 100, int rotation = 0) {
        RECT r{x, y, x + 100, y + 30};
        return drv.Text(&r, text, 0, 0, 301, 351, font, rotation, 400);
    }
    int Bar(int type, const char* data, RECT r = RECT{100, 40, 400, 140}, int module = 2, int ratio = 0,
            int height = 100, int hr = 0, int rotation = 0, tg::PtrWord extra = 0) {
        return drv.BarCode(&r, type, ratio, module, height, hr, rotation, data, extra);
    }
    // A counter field's marks: query 13 with its description, query 85 with its mask.
    void CounterMarks(const char* mask, int step) {
        DriverCounterRecord c{1, step, 0, 0};
        drv.Query(reinterpret_cast<tg::PtrWord>(&c), DQ_SET_COUNTER_FIELD);
        QText(DQ_FIELD_MASK, mask);
    }
    void VariableMarks(const char* mask) {
        Q(DQ_FIELD_VARIABLE);
        QText(DQ_FIELD_MASK, mask);
    }
};

// "A\r\nB\r\n" -> {"A", "B"}; a stream that ends without CR LF keeps its tail.
std::vector<std::string> Lines(const std::string& stream);

}  // namespace pelo_test
