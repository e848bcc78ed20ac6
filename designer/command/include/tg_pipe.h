// A small message transport over named pipes, in two halves that share one
// wire format: a type byte ("0" execute, "1" request, "2" end of the
// conversation) and a NUL-terminated text, sent with one write. The server
// half serves up to 100 clients, each on a thread of its own; the client
// half talks to another program's pipe. The transport knows nothing of
// commands: text goes in, text or bytes come back.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tgcmd {

// Wire format.
constexpr char kPipeTypeExecute = '0';
constexpr char kPipeTypeRequest = '1';
constexpr char kPipeTypeEnd = '2';
constexpr std::size_t kPipeMessageMax = 65536;   // bytes of one received message
constexpr std::size_t kPipeReplyMax = 65536;     // bytes of one reply
constexpr std::size_t kPipeClientTextMax = 498;  // longest text the client half sends

// Pipe instances.
constexpr int kPipeMaxClients = 100;
constexpr DWORD kPipeMaxInstances = 101;
constexpr DWORD kPipeBufferSize = 65536;
constexpr DWORD kPipeDefaultTimeoutMs = 5000;

constexpr std::uint32_t kPipeServerSignature = 0x55AA55AA;
constexpr std::uint32_t kPipeClientSignature = 0xAA55AA55;
// Guards the server's client list.
constexpr const char* kClientArrayMutexName = "ACCESSCLIENTARRAY";

// Client half results.
constexpr int kPipeErrInvalidHandle = -1;
constexpr int kPipeErrNotAccepted = -3;   // an execute reply that is not "1"
constexpr int kPipeErrTooLong = -4;
constexpr int kPipeErrNoMemory = -5;
constexpr int kPipeErrTransfer = -6;      // the write failed, or nothing came back
constexpr int kPipeErrRead = -7;
constexpr std::size_t kPipeRequestBlockSize = 65792;
constexpr std::size_t kPipeExecuteReplyMax = 10;

// "\\.\pipe\" + name; a name that begins with two backslashes is taken whole.
std::string MakePipeName(const std::string& name);

// A request's answer: a text (sent with its NUL) or a block of bytes.
struct PipeReply {
    std::string text;
    std::vector<std::uint8_t> block;
    bool isBlock = false;
};

// What the server hands its messages to. Called on the client threads,
// several at once; it must outlive the server's threads.
class PipeHandler {
public:
    virtual ~PipeHandler() = default;
    // The result is not sent: every execute is answered "1".
    virtual int Execute(const char* text) = 0;
    virtual int Request(const char* item, PipeReply& reply) = 0;
    // 0: a client connected; 1: a client went away.
    virtual void ClientEvent(int /*event*/) = 0;
};

// ---- Server half.

class PipeServer;

// The server listening on name, or null when its first instance cannot be
// made or its listener does not report within 5 seconds.
PipeServer* PipeServerStart(const std::string& name, PipeHandler* handler);
// Ends every conversation (pending reads and writes are cancelled) and the
// listener; 1 when all its threads ended within 6 seconds. Otherwise 0: the
// threads end on their own and release what they share.
int PipeServerStop(PipeServer* server);
bool CheckPipeServerContext(const PipeServer* server);
int PipeServerClientCount(const PipeServer* server);
// The full pipe name the server listens on; empty for an invalid server.
std::string PipeServerName(const PipeServer* server);

// The security descriptor every instance gets: full access for the user
// this process runs as, local system and the administrators; nobody else.
// A self-relative descriptor to LocalFree, or null.
PSECURITY_DESCRIPTOR MakePipeSecurityDescriptor();
// Whether the process runs as the user this process runs as.
bool ProcessRunsAsThisUser(DWORD processId);

// ---- Client half.

class PipeClient;

// Opens an existing pipe for reading and writing; when every instance is
// busy, waits once up to timeoutMs. INVALID_HANDLE_VALUE on failure.
HANDLE OpenPipe(const std::string& fullName, DWORD timeoutMs);
PipeClient* PipeConnect(const std::string& name, DWORD timeoutMs, std::uintptr_t user = 0);
int PipeClose(PipeClient* client);               // 0, or -1 for an invalid handle
bool CheckPipeClientHandle(const PipeClient* client);
int PipeExecute(PipeClient* client, const char* text);
// Without outBlock the reply goes to buffer (at most size bytes); with it a
// new movable block of the reply's length (the caller frees it).
int PipeRequest(PipeClient* client, const char* item, char* buffer, std::size_t size, HGLOBAL* outBlock);
// Writes the message with its NUL, reads the reply; bytes read, or -6 when
// the write fails, -7 when a read fails.
int PipeTransact(HANDLE pipe, const std::string& message, char* reply, std::size_t size);
// Whether the pipe's server process runs as this process's user.
bool PipeServedByThisUser(const PipeClient* client);
// Ends the conversation (type "2").
int PipeEndConversation(PipeClient* client);

}  // namespace tgcmd
