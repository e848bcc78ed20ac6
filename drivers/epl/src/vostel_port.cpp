#include "vostel_port.h"

#include <cctype>

#include "tg_channel.h"
#include "tg_pump.h"

namespace vostel {
namespace {

constexpr int kSerialInQueue = 512;
constexpr int kSerialOutQueue = 1024;
constexpr DWORD kSerialSettleMs = 10;
constexpr WORD kMaxChunk = 0x8000;  // the channel takes 16-bit lengths

bool SerialName(const std::string& upper) {
    return tgchan::IsComPortName(upper.c_str()) && upper[3] >= '1' && upper[3] <= '9';
}

class ChannelPort : public Port {
public:
    ~ChannelPort() override {
        Close();
        CloseKept();
    }
    bool Open(const std::string& name, const std::string& document, bool overwrite) override {
        Close();
        cancelled_ = 0;
        abort_ = 0;
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (SerialName(upper)) return OpenSerial(upper);
        channel_ = tgchan::PortOpenByName(name.c_str(), document.c_str(), overwrite ? 1 : 0, kept_);
        if (!channel_) return false;
        kept_ = nullptr;
        // The write-error dialog's Cancel sets cancelled_, which stops the job.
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
        if (serial_) {
            DWORD status = 0;
            return tgchan::SerialWrite(serial_, data, static_cast<int>(length), &status) == 0;
        }
        if (!channel_) return false;
        while (length > 0) {
            const WORD chunk = static_cast<WORD>(length > kMaxChunk ? kMaxChunk : length);
            if (tgchan::PortWrite(channel_, data, chunk) != chunk) return false;
            data += chunk;
            length -= chunk;
        }
        return true;
    }
    void Close() override {
        if (serial_) {
            // The serial write returns with the queue flushed; let the last
            // bytes leave before the port goes.
            tg::PumpWait(kSerialSettleMs);
            tgchan::SerialClose(serial_);
            tgchan::SerialFree(serial_);
            serial_ = nullptr;
        }
        if (channel_) {
            tgchan::PortEndPage(channel_);
            kept_ = tgchan::PortRelease(channel_);
            channel_ = nullptr;
        }
    }
    bool IsOpen() const override { return serial_ || channel_; }
    void SetAbort() override {
        abort_ = 1;
        if (channel_) tgchan::PortSetAbort(channel_, 1);
    }
    bool Cancelled() const override { return cancelled_ != 0; }
    void SetKeepOpen(int flag) override {
        keepOpen_ = flag;
        if (channel_) tgchan::PortSetKeepOpen(flag, channel_);
    }
    void CloseKept() override {
        if (kept_) tgchan::PortClose(kept_);
        kept_ = nullptr;
    }
    void SetStatusCallback(DriverServiceCallbackFn callback) override {
        status_ = callback;
        if (channel_ && callback) tgchan::PortSetStatusCallback(channel_, callback);
    }

private:
    bool OpenSerial(const std::string& upper) {
        int index = 0, settings = 0, flow = 0;
        if (!tgchan::ReadComSettings(upper.c_str(), &index, &settings, &flow)) return false;
        serial_ = tgchan::SerialNew(kSerialInQueue, kSerialOutQueue);
        if (!serial_) return false;
        tgchan::SerialSetAbortFlag(serial_, &abort_);
        if (tgchan::SerialOpenChannel(serial_, index, settings, flow) != 0) {
            tgchan::SerialFree(serial_);
            serial_ = nullptr;
            return false;
        }
        return true;
    }

    HGLOBAL serial_ = nullptr;
    tgchan::Channel channel_ = nullptr;
    tgchan::Channel kept_ = nullptr;
    int cancelled_ = 0;
    volatile LONG abort_ = 0;
    int keepOpen_ = 0;
    DriverServiceCallbackFn status_ = nullptr;
};

}  // namespace

std::unique_ptr<Port> ChannelPortFactory::NewPort() { return std::make_unique<ChannelPort>(); }

}  // namespace vostel
