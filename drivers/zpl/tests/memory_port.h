// A port that keeps what the driver writes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "zpl_driver.h"

namespace kormin_test {

struct Sink {
    std::string bytes;
    int opens = 0;
    bool failWrites = false;
    std::string port;
};

class MemoryPort : public kormin::Port {
public:
    explicit MemoryPort(std::shared_ptr<Sink> s) : sink_(std::move(s)) {}
    bool Open(const std::string& port, const std::string&, bool) override {
        open_ = true;
        ++sink_->opens;
        sink_->port = port;
        return true;
    }
    bool Write(const void* data, std::size_t n) override {
        if (!open_ || sink_->failWrites) return false;
        sink_->bytes.append(static_cast<const char*>(data), n);
        return true;
    }
    void Close() override { open_ = false; }
    void SetAbort() override { sink_->failWrites = true; }
    bool IsOpen() const override { return open_; }

private:
    std::shared_ptr<Sink> sink_;
    bool open_ = false;
};

// A desktop whose waits return at once; its message boxes answer as the
// test says and are kept.
struct TestDesktop : kormin::Desktop {
    std::vector<std::string> boxes;
    int answer = IDOK;
    void Wait(int) override {}
    int Message(HWND, const char* text, const char*, UINT) override {
        boxes.push_back(text);
        return answer;
    }
};

// The desktop of drivers that skip their waits.
inline kormin::Desktop* NoWaits() {
    static TestDesktop desktop;
    return &desktop;
}

inline kormin::PortFactory MemoryFactory(const std::shared_ptr<Sink>& sink) {
    return [sink] { return std::make_unique<MemoryPort>(sink); };
}

}  // namespace kormin_test

namespace kormin_test {

// A driver on a memory port with its waits skipped.
struct Job {
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    kormin::Driver drv;
    explicit Job(const char* options, const std::string& moduleDir = "")
        : drv(MemoryFactory(sink), "LKORMIN", moduleDir) {
        drv.SetDesktop(NoWaits());
        drv.Query(reinterpret_cast<tg::PtrWord>(options), DQ_SET_OPTIONS);
    }
    void Service(DriverServiceCallbackFn callback) {
        drv.Query(reinterpret_cast<tg::PtrWord>(callback), DQ_SET_SERVICE_CALLBACK);
    }
    // One label: both passes of fields(), as the host renders it twice.
    template <class F>
    int Label(F fields) {
        drv.Query(0, DQ_NEXT_PASS);
        fields();
        drv.Query(0, DQ_NEXT_PASS);
        fields();
        drv.Query(0, DQ_NEXT_PASS);
        return 1;
    }
    // A whole job of one label; EndPrintLabel's answer.
    template <class F>
    int Run(F fields, bool fullSetup = false) {
        std::int32_t full = fullSetup ? 1 : 0;
        drv.Query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
        drv.Query(0, DQ_SET_EXTRA_FILE);
        if (drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0) != 1) return -1;
        Label(fields);
        return drv.EndPrintLabel(0);
    }
    std::string Take() {
        std::string s = sink->bytes;
        sink->bytes.clear();
        return s;
    }
};

}  // namespace kormin_test
