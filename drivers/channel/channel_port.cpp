// The drivers' port on an output channel.
#include "tg_channel_port.h"

namespace tgchan {

ChannelPort::~ChannelPort() {
    Close();
    CloseKept();
}

bool ChannelPort::Open(const std::string& port, const std::string& document, bool overwrite) {
    Close();
    cancelled_ = 0;
    // A port that cannot be opened is named to the operator, who may try again.
    while (!(channel_ = PortOpenByName(port.c_str(), document.c_str(), overwrite ? 1 : 0, kept_))) {
        if (ShowOpenError(port.c_str(), &cancelled_) != IDOK) {
            if (status_) status_(DS_JOB_CANCELLED, 0);
            return false;
        }
    }
    kept_ = nullptr;
    PortSetErrorCallback(channel_, ShowCriticalError, &cancelled_);
    PortSetStatusCallback(channel_, status_);
    PortSetKeepOpen(keepOpen_, channel_);
    if (!PortStartPage(channel_)) {
        PortClose(channel_);
        channel_ = nullptr;
        return false;
    }
    return true;
}

bool ChannelPort::Write(const void* data, std::size_t length) {
    if (!channel_) return false;
    auto bytes = static_cast<const char*>(data);
    while (length > 0) {
        const WORD block = static_cast<WORD>(length > kBlockSize ? kBlockSize : length);
        if (PortWrite(channel_, bytes, block) != block) return false;
        bytes += block;
        length -= block;
    }
    return true;
}

void ChannelPort::Close() {
    if (!channel_) return;
    PortEndPage(channel_);
    kept_ = PortRelease(channel_);
    channel_ = nullptr;
}

void ChannelPort::SetAbort() {
    if (channel_) PortSetAbort(channel_, 1);
}

void ChannelPort::SetKeepOpen(int flag) {
    keepOpen_ = flag;
    if (channel_) PortSetKeepOpen(flag, channel_);
}

void ChannelPort::SetStatusCallback(DriverServiceCallbackFn callback) {
    status_ = callback;
    if (channel_) PortSetStatusCallback(channel_, callback);
}

void ChannelPort::CloseKept() {
    if (kept_) PortClose(kept_);
    kept_ = nullptr;
}

}  // namespace tgchan
