// Kormin's command stream: the port it goes to, the prefixes in use, the
// format brackets, the write-failed state and the output copy. Every byte
// of a job passes through here, in send order.
#pragma once
#include <windows.h>

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Copies a short run of bytes. A plain loop: under the target's C library
// every memcpy of a few bytes is a call, and the stream is made of them.
inline char* CopyBytes(char* to, const char* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    return to + n;
}

// The parts of a command word: texts, characters and numbers, each its own
// type so that a word is written without asking what its parts are.
struct TextPart {
    const char* text;
    std::size_t length;
    std::size_t room() const { return length; }
    char* WriteTo(char* at) const { return CopyBytes(at, text, length); }
};
struct CharPart {
    char c;
    std::size_t room() const { return 1; }
    char* WriteTo(char* at) const {
        *at = c;
        return at + 1;
    }
};
struct NumberPart {
    long long value;
    static constexpr std::size_t kRoom = 20;  // "-9223372036854775808"
    std::size_t room() const { return kRoom; }
    char* WriteTo(char* at) const { return std::to_chars(at, at + kRoom, value).ptr; }
};
// Made where the word is written, so that a literal's length is known there.
inline TextPart MakePart(const char* text) { return {text, std::char_traits<char>::length(text)}; }
inline TextPart MakePart(std::string_view text) { return {text.data(), text.size()}; }
inline TextPart MakePart(const std::string& text) { return {text.data(), text.size()}; }
inline CharPart MakePart(char c) { return {c}; }
inline NumberPart MakePart(int v) { return {v}; }
inline NumberPart MakePart(long v) { return {v}; }
inline NumberPart MakePart(long long v) { return {v}; }

class StreamWriter {
public:
    explicit StreamWriter(PortFactory factory) : factory_(std::move(factory)) {}
    ~StreamWriter();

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
    bool Put(const char* text) { return Put(text, std::char_traits<char>::length(text)); }
    bool Put(const char* bytes, std::size_t length) {
        if (!Holding() || length >= HeldRoom()) return PutOut(bytes, length);
        CopyBytes(held_.data() + used_, bytes, length);
        used_ += length;
        return true;
    }
    // A command word with the format or the command prefix in front, made
    // of its parts (texts, characters, numbers).
    template <typename... Parts>
    bool Fmt(const Parts&... parts) { return Word(prefixes.format, MakePart(parts)...); }
    bool Cmd(const std::string& text) { return Word(prefixes.command, MakePart(text)); }
    // "^XA" (0x02 with binary shortcuts); nothing while a format is open.
    bool BeginFormat();
    // "^XZ" (0x03); nothing while no format is open.
    bool EndFormat();
    // "^FS" (0x0F) and a line break.
    bool FieldEnd();
    // "^FS" without the line break.
    bool FieldSeparator() { return binaryShortcuts ? Put("\x0F", 1) : Fmt("FS"); }

    // The name of the copy file last created (empty when none).
    const std::string& copyName() const { return copyName_; }

private:
    // On a buffering port the stream is held here, in the port's block
    // size, and handed over whole: when a write brings it to the block size
    // and at every Flush. Short pieces then cost a copy, not a port call.
    bool Holding() const { return holding_ && !failed_; }
    // What the held block takes before it must go out.
    std::size_t HeldRoom() const { return held_.size() - used_; }
    // Written straight into the held block when it fits there; else made
    // on the stack (a long word in line_) and put out.
    template <typename... Part>
    bool Word(char prefix, const Part&... parts) {
        const std::size_t most = (std::size_t{1} + ... + parts.room());
        const bool held = Holding() && most < HeldRoom();
        char buffer[256];
        char* const start = held ? held_.data() + used_ : most <= sizeof buffer ? buffer : LongWord(most);
        char* at = start;
        *at++ = prefix;
        ((at = parts.WriteTo(at)), ...);
        const std::size_t length = static_cast<std::size_t>(at - start);
        if (!held) return PutOut(start, length);
        used_ += length;
        return true;
    }
    char* LongWord(std::size_t most) {
        line_.resize(most);
        return &line_[0];
    }
    // A write that does not fit the held block, or to a port that does not
    // buffer.
    bool PutOut(const char* bytes, std::size_t length);
    // The held bytes, then `bytes`, to the port; the copy gets what the
    // writer took.
    bool SendHeld(const char* bytes, std::size_t length);
    void StopHolding();
    void CopyOut(const char* bytes, std::size_t length);
    void OpenCopy();
    void CloseCopy();

    std::string line_;        // a command word too long for the stack
    bool holding_ = false;    // the open port buffers
    std::vector<char> held_;  // its block, kept from job to job
    std::size_t used_ = 0;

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
