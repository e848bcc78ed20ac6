#include "zpl_stream.h"

namespace kormin {

std::string CopyFileName(const SYSTEMTIME& t) {
    char name[32];
    std::snprintf(name, sizeof name, "z%02u%02u%02u-%02u%02u%02u.prn", t.wYear % 100u, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return name;
}

StreamWriter::~StreamWriter() {
    // The copy has every byte the writer took, sent or not.
    CopyOut(held_.data(), used_);
    CloseCopy();
}

void StreamWriter::SetKeepOpen(int flag) {
    keepOpen_ = flag;
    if (port_) port_->SetKeepOpen(flag);
}

void StreamWriter::SetStatusCallback(DriverServiceCallbackFn callback) {
    status_ = callback;
    if (port_) port_->SetStatusCallback(callback);
}

bool StreamWriter::Open(const std::string& port, const std::string& document, bool overwrite) {
    if (!port_) {
        port_ = factory_ ? factory_() : nullptr;
        if (!port_) return false;
        port_->SetKeepOpen(keepOpen_);
        port_->SetStatusCallback(status_);
    }
    if (port_->IsOpen()) Close();
    if (copyEnabled_) OpenCopy();
    formatOpen = false;
    if (!port_->Open(port, document, overwrite)) {
        CloseCopy();
        return false;
    }
    const std::size_t block = port_->BlockSize();
    holding_ = block > 0;
    if (holding_) held_.resize(block);
    used_ = 0;
    return true;
}

void StreamWriter::StopHolding() {
    holding_ = false;
    used_ = 0;
}

void StreamWriter::Close() {
    if (port_ && port_->IsOpen()) {
        Flush();
        port_->Close();
    }
    StopHolding();
    CloseCopy();
    failed_ = false;
    formatOpen = false;
}

void StreamWriter::Forget() {
    if (port_) {
        Flush();
        port_->Close();
        port_->CloseKept();
    }
    StopHolding();
    CloseCopy();
}

void StreamWriter::SetAbort() {
    if (port_) port_->SetAbort();
}

bool StreamWriter::Flush() {
    if (!port_ || !port_->IsOpen()) return !failed_;
    if (Holding()) return SendHeld(nullptr, 0);
    if (!port_->Flush()) failed_ = true;
    return !failed_;
}

bool StreamWriter::PutOut(const char* bytes, std::size_t length) {
    if (failed_ || !port_ || !port_->IsOpen()) return false;
    if (holding_) {
        if (length < HeldRoom()) return Put(bytes, length);
        return SendHeld(bytes, length);
    }
    if (!port_->Write(bytes, length)) {
        failed_ = true;
        return false;
    }
    CopyOut(bytes, length);
    return true;
}

// The port gets the block as its own buffer would have held it: the held
// bytes stay below its block size, so only the whole goes out, in one write.
bool StreamWriter::SendHeld(const char* bytes, std::size_t length) {
    bool ok = used_ == 0 || port_->Write(held_.data(), used_);
    ok = ok && (length == 0 || port_->Write(bytes, length));
    ok = ok && port_->Flush();
    CopyOut(held_.data(), used_);
    if (ok) CopyOut(bytes, length);
    used_ = 0;
    if (!ok) failed_ = true;
    return ok;
}

void StreamWriter::CopyOut(const char* bytes, std::size_t length) {
    if (copy_ == INVALID_HANDLE_VALUE || length == 0) return;
    DWORD written = 0;
    WriteFile(copy_, bytes, static_cast<DWORD>(length), &written, nullptr);
}

bool StreamWriter::BeginFormat() {
    if (formatOpen) return true;
    const bool ok = binaryShortcuts ? Put("\x02", 1) : Fmt("XA");
    if (ok) formatOpen = true;
    return ok;
}

bool StreamWriter::EndFormat() {
    if (!formatOpen) return true;
    formatOpen = false;
    return binaryShortcuts ? Put("\x03", 1) : Fmt("XZ");
}

bool StreamWriter::FieldEnd() { return binaryShortcuts ? Put("\x0F\r\n", 3) : Fmt("FS\r\n"); }

void StreamWriter::OpenCopy() {
    CloseCopy();
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string base = CopyFileName(now);
    // Two jobs in one second must not share a copy: later ones get a counter.
    for (int n = 0; n < 1000 && copy_ == INVALID_HANDLE_VALUE; ++n) {
        std::string name = base;
        if (n) name.insert(name.size() - 4, "_" + std::to_string(n));
        const std::string path = copyFolder_ + name;
        copy_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (copy_ != INVALID_HANDLE_VALUE) copyName_ = name;
        else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

void StreamWriter::CloseCopy() {
    if (copy_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(copy_);
    copy_ = INVALID_HANDLE_VALUE;
}

}  // namespace kormin
