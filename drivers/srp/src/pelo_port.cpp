// Pelo's port over the output channel library.
#include "pelo_plugin.h"
#include "tg_channel.h"

namespace pelo {
namespace {

class ChannelPort : public Port {
public:
    ~ChannelPort() override {
        Close();
        CloseKept();
    }
    bool Open(const std::string& port, const std::string& document, bool overwrite, int* abortFlag) override {
        Close();
        channel_ = tgchan::PortOpenByName(port.c_str(), document.c_str(), overwrite ? 1 : 0, kept_);
        if (!channel_) return false;
        kept_ = nullptr;
        // Cancel in the write-error dialog sets the driver's abort flag.
        tgchan::PortSetErrorCallback(channel_, tgchan::ShowCriticalError, abortFlag);
        tgchan::PortSetStatusCallback(channel_, status_);
        tgchan::PortSetKeepOpen(keepOpen_, channel_);
        if (!tgchan::PortStartPage(channel_)) {
            tgchan::PortClose(channel_);
            channel_ = nullptr;
            return false;
        }
        return true;
    }
    bool Write(const void* data, std::size_t length) override {
        if (!channel_) return false;
        auto bytes = static_cast<const char*>(data);
        while (length > 0) {  // the channel takes 16-bit lengths
            const WORD block = static_cast<WORD>(length > kBlock ? kBlock : length);
            if (tgchan::PortWrite(channel_, bytes, block) != block) return false;
            bytes += block;
            length -= block;
        }
        return true;
    }
    void Close() override {
        if (!channel_) return;
        tgchan::PortEndPage(channel_);
        kept_ = tgchan::PortRelease(channel_);
        channel_ = nullptr;
    }
    bool IsOpen() const override { return channel_ != nullptr; }
    void SetAbort() override {
        if (channel_) tgchan::PortSetAbort(channel_, 1);
    }
    void SetKeepOpen(int flag) override {
        keepOpen_ = flag;
        if (channel_) tgchan::PortSetKeepOpen(flag, channel_);
    }
    void SetStatusCallback(DriverServiceCallbackFn callback) override {
        status_ = callback;
        if (channel_) tgchan::PortSetStatusCallback(channel_, callback);
    }
    void CloseKept() override {
        if (kept_) tgchan::PortClose(kept_);
        kept_ = nullptr;
    }

private:
    static constexpr std::size_t kBlock = 0x8000;
    tgchan::Channel channel_ = nullptr;
    tgchan::Channel kept_ = nullptr;
    int keepOpen_ = 0;
    DriverServiceCallbackFn status_ = nullptr;
};

}  // namespace

std::unique_ptr<Port> NewChannelPort() { return std::make_unique<ChannelPort>(); }

}  // namespace pelo
