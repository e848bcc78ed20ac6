// Tagdesk's command server: the DDE service and the named pipe through
// which other programs drive the program, both leading to the same two
// interpreters, which run on the user-interface thread one job at a time.
//
// Tagdesk calls, on its user-interface thread:
//   StartCommandServer(host, label.ini path, main window)  once, at start-up
//   HandleCommandJobMessage(wParam, lParam)  first thing in the main
//       window's WM_COMMAND handler, outside the command depth; it answers
//       true for the two job messages, which need nothing more
//   StopCommandServer()  once, at shut-down
// The DDE service calls DdeServerCallback on the same thread during message
// dispatch; pipe clients are served on threads of their own, which post
// their jobs to the main window and wait for them.
#pragma once
#include <windows.h>
#include <ddeml.h>

#include <cstdint>
#include <string>

#include "tg_command_host.h"
#include "tg_pipe.h"

namespace tgcmd {

// WM_COMMAND ids of the jobs pipe threads post to the main window; lParam
// is the job.
constexpr UINT kCmdPipeRequest = 0x8888;
constexpr UINT kCmdPipeExecute = 0x8889;

// The DDE service and topic, read from label.ini [DDEserver] ServerName and
// ServerTopic, upper-cased, at most 78 characters each; the pipe is named
// "<service>_<topic>".
constexpr const char* kDefaultServerName = "TAGMARO";
constexpr const char* kDefaultServerTopic = "COMMAND";
constexpr std::size_t kServerNameMax = 78;
constexpr std::size_t kDdeExecuteMax = 300;     // longer DDE executes are cut to this
constexpr std::size_t kDdeItemMax = 299;
constexpr std::size_t kReplyTextMax = 65535;    // every text answer, DDE and pipe alike

struct ServerNames {
    std::string service;
    std::string topic;
    std::string pipe;  // the full pipe name
};
ServerNames ReadServerNames(const std::string& iniPath);

// A pipe client's command or request on its way to the user-interface
// thread and its answer on the way back.
struct CommandJob {
    std::uint32_t user = 0;
    bool request = false;
    std::string text;
    PipeReply reply;
    std::int32_t result = 0;
    HANDLE done = nullptr;  // set once the user-interface thread has run it

    CommandJob() = default;
    CommandJob(const CommandJob&) = delete;
    CommandJob& operator=(const CommandJob&) = delete;
    ~CommandJob();
};

// Starts both doors; the pipe server, or null when the pipe cannot start
// (the program then runs without it; without DDE likewise). The window may
// come later through SetCommandWindow; pipe jobs fail until it is there.
PipeServer* StartCommandServer(const CommandHost& host, const std::string& iniPath, HWND mainWindow);
void SetCommandWindow(HWND mainWindow);
void StopCommandServer();
bool HandleCommandJobMessage(WPARAM wParam, LPARAM lParam);
void RunCommandOnMainThread(CommandJob* job);
void RequestItemOnMainThread(CommandJob* job);
HDDEDATA CALLBACK DdeServerCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                                    HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

// 1 while no pipe client is connected: the database server links use DDE.
int LinksUseDde();
int PipeClientCount();
const ServerNames& CurrentServerNames();

// Dispatches every waiting message of the calling thread; while the
// print-cancel window exists, it sees each message as a dialog message first.
void PumpPendingMessages(HWND printCancelWindow);

}  // namespace tgcmd
