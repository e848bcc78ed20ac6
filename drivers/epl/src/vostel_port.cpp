#include "vostel_port.h"

#include <cctype>

#include "tg_channel_port.h"
#include "tg_pump.h"

namespace vostel {
namespace {

constexpr int kSerialInQueue = 512;
constexpr int kSerialOutQueue = 1024;
constexpr DWORD kSerialSettleMs = 10;

bool SerialName(const std::string& upper) {
    return tgchan::IsComPortName(upper.c_str()) && upper[3] >= '1' && upper[3] <= '9';
}

// "COM1" to "COM9" go to a serial port object of the driver's own; every
// other name to the drivers' channel port.
class SerialOrChannelPort : public Port {
public:
    ~SerialOrChannelPort() override { CloseSerial(); }
    bool Open(const std::string& name, const std::string& document, bool overwrite) override {
        Close();
        abort_ = 0;
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (SerialName(upper)) return OpenSerial(upper);
        return channel_.Open(name, document, overwrite);
    }
    bool Write(const void* data, std::size_t length) override {
        if (!serial_) return channel_.Write(data, length);
        DWORD status = 0;
        return tgchan::SerialWrite(serial_, data, static_cast<int>(length), &status) == 0;
    }
    void Close() override {
        CloseSerial();
        channel_.Close();
    }
    bool IsOpen() const override { return serial_ || channel_.IsOpen(); }
    void SetAbort() override {
        abort_ = 1;
        channel_.SetAbort();
    }
    bool Cancelled() const override { return channel_.Cancelled(); }
    void SetKeepOpen(int flag) override { channel_.SetKeepOpen(flag); }
    void CloseKept() override { channel_.CloseKept(); }
    void SetStatusCallback(DriverServiceCallbackFn callback) override { channel_.SetStatusCallback(callback); }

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
    void CloseSerial() {
        if (!serial_) return;
        // The serial write returns with the queue flushed; let the last
        // bytes leave before the port goes.
        tg::PumpWait(kSerialSettleMs);
        tgchan::SerialClose(serial_);
        tgchan::SerialFree(serial_);
        serial_ = nullptr;
    }

    tgchan::ChannelPort channel_;
    HGLOBAL serial_ = nullptr;
    volatile LONG abort_ = 0;
};

}  // namespace

std::unique_ptr<Port> ChannelPortFactory::NewPort() { return std::make_unique<SerialOrChannelPort>(); }

}  // namespace vostel
