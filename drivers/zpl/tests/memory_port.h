// A port that keeps what the driver writes.
#pragma once
#include <memory>
#include <string>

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
    bool Write(const char* data, std::size_t n) override {
        if (!open_ || sink_->failWrites) return false;
        sink_->bytes.append(data, n);
        return true;
    }
    void Close() override { open_ = false; }
    void SetAbort() override { sink_->failWrites = true; }
    bool IsOpen() const override { return open_; }

private:
    std::shared_ptr<Sink> sink_;
    bool open_ = false;
};

inline kormin::PortFactory MemoryFactory(const std::shared_ptr<Sink>& sink) {
    return [sink] { return std::make_unique<MemoryPort>(sink); };
}

}  // namespace kormin_test
