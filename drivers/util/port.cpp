// The buffering port of the drivers, and the channel queries every one answers.
#include "tg_driver_port.h"

namespace tgdrv {

std::intptr_t AnswerChannelQuery(int code, tg::PtrWord value, int* keepOpen, Port* port) {
    if (code == DQ_KEEP_CHANNEL_OPEN) {
        *keepOpen = DriverFlagValue(value);
        if (port) port->SetKeepOpen(*keepOpen);
    } else if (code == DQ_CLOSE_CHANNEL && port) {
        port->CloseKept();
    }
    return 1;
}

bool BufferedPort::Open(const std::string& port, const std::string& document, bool overwrite) {
    buffer_.clear();
    failed_ = false;
    return inner_->Open(port, document, overwrite);
}

bool BufferedPort::Write(const void* data, std::size_t length) {
    if (failed_ || !inner_->IsOpen()) return false;
    buffer_.append(static_cast<const char*>(data), length);
    return buffer_.size() < kBlockSize || Flush();
}

bool BufferedPort::Flush() {
    if (failed_) return false;
    if (buffer_.empty()) return true;
    failed_ = !inner_->Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
}

void BufferedPort::Close() {
    Flush();
    buffer_.clear();
    inner_->Close();
}

}  // namespace tgdrv
