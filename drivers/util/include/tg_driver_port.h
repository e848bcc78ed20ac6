// Where a command-language driver's stream goes. The plug-ins bind it to the
// output channel library (tg_channel_port.h); tests bind it to memory.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "tg_driver_contract.h"

namespace tgdrv {

class Port {
public:
    virtual ~Port() = default;
    // Opens the job's channel (a kept one is taken as it is) and starts its
    // page; overwrite creates a file anew, else it is appended to. false when
    // it cannot be opened.
    virtual bool Open(const std::string& port, const std::string& document, bool overwrite) = 0;
    // false when fewer bytes went out (error, the operator's Cancel, abort).
    virtual bool Write(const void* data, std::size_t length) = 0;
    // Sends what a buffering port holds; false when that write failed.
    virtual bool Flush() { return true; }
    // A buffering port's block: its writer may hold up to this many bytes
    // itself and hand them over with one Write and a Flush. 0 for a port
    // whose every write goes out at once.
    virtual std::size_t BlockSize() const { return 0; }
    // Ends the page and closes the channel, or keeps it when it is marked so.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The host cancelled the job: every later write fails at once.
    virtual void SetAbort() = 0;
    // The operator answered the write-error dialog of the last write with Cancel.
    virtual bool Cancelled() const { return false; }
    // A channel marked keep-open survives Close for the next job.
    virtual void SetKeepOpen(int /*flag*/) {}
    virtual void SetStatusCallback(DriverServiceCallbackFn /*callback*/) {}
    // Closes a channel kept from an earlier job.
    virtual void CloseKept() {}
};

// DQ_KEEP_CHANNEL_OPEN (the wish is kept for the job's port, which may not
// be made yet, and handed to it) and DQ_CLOSE_CHANNEL (a channel kept from
// an earlier job is closed); both answer 1.
std::intptr_t AnswerChannelQuery(int code, tg::PtrWord value, int* keepOpen, Port* port);

// Holds the stream and hands it to the port in large blocks: when the
// buffer fills and at every Flush (label ends, waits, closing). A failed
// block fails that write and every later one, as a direct write would.
// Only for a driver whose answers do not depend on each write having gone
// out at once.
class BufferedPort : public Port {
public:
    static constexpr std::size_t kBlockSize = 32768;
    explicit BufferedPort(std::unique_ptr<Port> inner) : inner_(std::move(inner)) {}
    bool Open(const std::string& port, const std::string& document, bool overwrite) override;
    bool Write(const void* data, std::size_t length) override;
    bool Flush() override;
    std::size_t BlockSize() const override { return kBlockSize; }
    void Close() override;
    bool IsOpen() const override { return inner_->IsOpen(); }
    void SetAbort() override { inner_->SetAbort(); }
    bool Cancelled() const override { return inner_->Cancelled(); }
    void SetKeepOpen(int flag) override { inner_->SetKeepOpen(flag); }
    void SetStatusCallback(DriverServiceCallbackFn callback) override { inner_->SetStatusCallback(callback); }
    void CloseKept() override { inner_->CloseKept(); }

private:
    std::unique_ptr<Port> inner_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace tgdrv
