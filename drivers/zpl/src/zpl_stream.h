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
    // A command word is made in a buffer on the stack: most are a few
    // bytes, and a label makes dozens of them. A longer one goes to line_.
    static constexpr std::size_t kShortWord = 256;
    struct Word {
        char* at;
        std::size_t used = 0, room;
        std::string* spill;  // the long word once the short buffer is outgrown
        void Add(const char* bytes, std::size_t n) {
            if (!spill->empty() || used + n > room) {
                if (spill->empty()) spill->assign(at, used);
                spill->append(bytes, n);
                return;
            }
            for (std::size_t i = 0; i < n; ++i) at[used + i] = bytes[i];
            used += n;
        }
    };
    // Literals, and character buffers up to their first NUL.
    template <std::size_t N>
    static void Append(Word& w, const char (&text)[N]) {
        std::size_t n = 0;
        while (n < N && text[n]) ++n;
        w.Add(text, n);
    }
    template <std::size_t N>
    static void Append(Word& w, char (&text)[N]) { Append(w, static_cast<const char(&)[N]>(text)); }
    static void Append(Word& w, const std::string& text) { w.Add(text.data(), text.size()); }
    static void Append(Word& w, const char* text) { w.Add(text, std::char_traits<char>::length(text)); }
    static void Append(Word& w, char c) { w.Add(&c, 1); }
    static void Append(Word& w, long long v) {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        w.Add(digits, static_cast<std::size_t>(r.ptr - digits));
    }
    static void Append(Word& w, long v) { Append(w, static_cast<long long>(v)); }
    static void Append(Word& w, int v) { Append(w, static_cast<long long>(v)); }
    template <typename... Parts>
    bool Prefixed(char prefix, const Parts&... parts) {
        char buffer[kShortWord];
        line_.clear();
        Word w{buffer, 0, sizeof buffer, &line_};
        w.Add(&prefix, 1);
        (Append(w, parts), ...);
        return line_.empty() ? Put(buffer, w.used) : Put(line_.data(), line_.size());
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
