// A driver's port on the output channel library: opened by port name (one
// that does not open shows the "Critical Error!" dialog, whose Retry tries
// again) with that dialog as its write-error callback, its page started
// and ended, written in blocks the channel's 16-bit lengths take, and
// released on Close (a channel marked keep-open stays for the next job).
#pragma once
#include "tg_channel.h"
#include "tg_driver_port.h"

namespace tgchan {

class ChannelPort : public tgdrv::Port {
public:
    // The largest block handed to PortWrite.
    static constexpr std::size_t kBlockSize = 0x8000;

    ChannelPort() = default;
    ChannelPort(const ChannelPort&) = delete;
    ChannelPort& operator=(const ChannelPort&) = delete;
    ~ChannelPort() override;

    bool Open(const std::string& port, const std::string& document, bool overwrite) override;
    bool Write(const void* data, std::size_t length) override;
    void Close() override;
    bool IsOpen() const override { return channel_ != nullptr; }
    void SetAbort() override;
    bool Cancelled() const override { return cancelled_ != 0; }
    void SetKeepOpen(int flag) override;
    void SetStatusCallback(DriverServiceCallbackFn callback) override;
    void CloseKept() override;

private:
    Channel channel_ = nullptr;
    Channel kept_ = nullptr;
    int cancelled_ = 0;  // set by the write-error dialog's Cancel, cleared by Retry
    int keepOpen_ = 0;
    DriverServiceCallbackFn status_ = nullptr;
};

}  // namespace tgchan
