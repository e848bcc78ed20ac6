// Kormin's command stream: the port it goes to, the prefixes in use, the
// format brackets, the write-failed state and the output copy. Every byte
// of a job passes through here, in send order.
#pragma once
#include <windows.h>

#include <charconv>
#include <functional>
#include <memory>
#include <string>

#include "tg_driver_contract.h"
#include "tg_driver_port.h"

namespace kormin {

// Where the command stream goes. The plug-in binds it to the output channel
// library behind a buffer; tests bind it to memory.
using Port = tgdrv::Port;
using PortFactory = std::function<std::unique_ptr<Port>()>;
using BufferedPort = tgdrv::BufferedPort;

// The format and command prefix characters of a label.
struct Prefixes {
    char format = '^';
    char command = '~';
};

class StreamWriter {
public:
    explicit StreamWriter(PortFactory factory) : factory_(std::move(factory)) {}
    ~StreamWriter() { CloseCopy(); }

    // Output copy ("-D"): a file per opening, in this folder.
    void SetCopyFolder(std::string folder, bool enabled) {
        copyFolder_ = std::move(folder);
        copyEnabled_ = enabled;
    }
    void SetKeepOpen(int flag);
    void SetStatusCallback(DriverServiceCallbackFn callback);

    bool IsOpen() const { return port_ && port_->IsOpen(); }
    bool Open(const std::string& port, const std::string& document, bool overwrite);
    // Sends what the port holds, then closes it (a kept channel stays).
    void Close();
    // Closes the open and the kept channel.
    void Forget();
    void SetAbort();
    // Sends what a buffering port holds: before waits and at label ends.
    bool Flush();

    // A short write stops every later write until ClearFailed.
    bool failed() const { return failed_; }
    void ClearFailed() { failed_ = false; }

    bool binaryShortcuts = false;
    Prefixes prefixes;           // in use
    bool formatOpen = false;

    // Raw bytes, as they are.
    bool Put(const std::string& bytes) { return Put(bytes.data(), bytes.size()); }
    bool Put(const char* bytes, std::size_t length);
    // A command word with the format or the command prefix in front, made
    // of its parts (texts, characters, numbers) in a buffer the writer keeps.
    template <typename... Parts>
    bool Fmt(const Parts&... parts) { return Prefixed(prefixes.format, parts...); }
    bool Cmd(const std::string& text) { return Prefixed(prefixes.command, text); }
    // "^XA" (0x02 with binary shortcuts); nothing while a format is open.
    bool BeginFormat();
    // "^XZ" (0x03); nothing while no format is open.
    bool EndFormat();
    // "^FS" (0x0F) and a line break.
    bool FieldEnd();
    // "^FS" without the line break.
    bool FieldSeparator() { return binaryShortcuts ? Put("\x0F") : Fmt("FS"); }

    // The name of the copy file last created (empty when none).
    const std::string& copyName() const { return copyName_; }

private:
    static void Append(std::string& line, const std::string& text) { line += text; }
    static void Append(std::string& line, const char* text) { line += text; }
    static void Append(std::string& line, char c) { line += c; }
    static void Append(std::string& line, long long v) {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        line.append(digits, r.ptr);
    }
    static void Append(std::string& line, long v) { Append(line, static_cast<long long>(v)); }
    static void Append(std::string& line, int v) { Append(line, static_cast<long long>(v)); }
    template <typename... Parts>
    bool Prefixed(char prefix, const Parts&... parts) {
        line_.assign(1, prefix);
        (Append(line_, parts), ...);
        return Put(line_.data(), line_.size());
    }
    void OpenCopy();
    void CloseCopy();

    std::string line_;  // the command word being made

    PortFactory factory_;
    std::unique_ptr<Port> port_;
    int keepOpen_ = 0;
    DriverServiceCallbackFn status_ = nullptr;
    bool failed_ = false;
    std::string copyFolder_;
    bool copyEnabled_ = false;
    HANDLE copy_ = INVALID_HANDLE_VALUE;
    std::string copyName_;
};

// The copy file's name for a local time: "z" YYMMDD "-" HHMMSS ".prn".
std::string CopyFileName(const SYSTEMTIME& t);

}  // namespace kormin
