#include "kormin_port.h"

#include "tg_channel.h"

namespace kormin {
namespace {

class ChannelPort : public Port {
public:
    ~ChannelPort() override {
        Close();
        if (kept_) tgchan::PortClose(kept_);
    }
    bool Open(const std::string& port, const std::string& document, bool overwrite) override {
        cancelled_ = 0;
        channel_ = tgchan::PortOpenByName(port.c_str(), document.c_str(), overwrite ? 1 : 0, kept_);
        if (!channel_) return false;
        kept_ = nullptr;
        tgchan::PortSetErrorCallback(channel_, tgchan::ShowCriticalError, &cancelled_);
        tgchan::PortSetKeepOpen(keepOpen_, channel_);
        if (status_) tgchan::PortSetStatusCallback(channel_, status_);
        if (!tgchan::PortStartPage(channel_)) {
            tgchan::PortClose(channel_);
            channel_ = nullptr;
            return false;
        }
        return true;
    }
    bool Write(const char* data, std::size_t length) override {
        if (!channel_) return false;
        // The channel takes 16-bit lengths.
        while (length > 0) {
            WORD chunk = static_cast<WORD>(length > 0x8000 ? 0x8000 : length);
            if (tgchan::PortWrite(channel_, data, chunk) != chunk) return false;
            data += chunk;
            length -= chunk;
        }
        return true;
    }
    void Close() override {
        if (!channel_) return;
        tgchan::PortEndPage(channel_);
        kept_ = tgchan::PortRelease(channel_);
        channel_ = nullptr;
    }
    void SetAbort() override {
        if (channel_) tgchan::PortSetAbort(channel_, 1);
    }
    bool IsOpen() const override { return channel_ != nullptr; }
    void SetKeepOpen(int flag) override {
        keepOpen_ = flag;
        if (channel_) tgchan::PortSetKeepOpen(flag, channel_);
    }
    void SetStatusCallback(DriverServiceCallbackFn callback) override {
        status_ = callback;
        if (channel_ && callback) tgchan::PortSetStatusCallback(channel_, callback);
    }
    void Forget() override {
        Close();
        if (kept_) tgchan::PortClose(kept_);
        kept_ = nullptr;
    }

private:
    tgchan::Channel channel_ = nullptr;
    tgchan::Channel kept_ = nullptr;
    int cancelled_ = 0;
    int keepOpen_ = 0;
    DriverServiceCallbackFn status_ = nullptr;
};

}  // namespace

PortFactory ChannelPortFactory() {
    return [] { return std::make_unique<BufferedPort>(std::make_unique<ChannelPort>()); };
}

}  // namespace kormin
