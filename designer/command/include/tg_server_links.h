// The links to the database server programs that run beside Tagdesk: up to
// four, numbered 1 to 4, each named by a server link slot of the label
// (service and topic). A link is a DDE conversation of the command server's
// client instance or, while a pipe client is connected to Tagdesk itself, a
// pipe named "<service>_<topic>". Links are counted: the first open connects,
// the last close disconnects. User-interface thread only.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

namespace tgcmd {

constexpr int kServerLinkCount = 4;
constexpr int kServerLinkEntriesMax = 8;
constexpr DWORD kLinkPipeTimeoutMs = 5000;
constexpr DWORD kLinkExecuteWaitMs = 5000;
constexpr int kLinkRequestTries = 10;           // steps of 100, 200, ... 1,000 ms: 5,500 ms to answer
constexpr DWORD kLinkRequestStepMs = 100;
constexpr DWORD kLinkAckPollMs = 50;            // a look for an answer's acknowledgement
constexpr std::size_t kLinkWorkBlock = 32768;   // a request's answer, its NUL included
constexpr std::size_t kServerProgramMax = 148;  // label.ini [Database] ServerProgram
constexpr DWORD kServerStartWaitMs = 10000;     // a started server program's time to serve
constexpr DWORD kServerRetryMs = 100;

// Results besides 0 and a length.
constexpr int kLinkErrNoEntry = -1;
constexpr int kLinkErrRefused = -2;
constexpr int kLinkErrNoData = -5;

constexpr int kColumnNameMax = 100;             // a column name of "__1Name"/"__2Name"
constexpr const char* kFirstNameItem = "__1Name";
constexpr const char* kNextNameItem = "__2Name";
constexpr int kColumnListMax = 1000;            // names of one listing
constexpr int kColumnListTries = 4;             // listings until two agree

// Language texts of a failed single request.
constexpr int kTextLinkNotOpened = 200;
constexpr int kTextLinkNoData = 201;
constexpr int kTextLinkNoAnswer = 202;
constexpr int kTextLinkCaption = 203;

// The answer a server gives for "no data": E, O, F, each followed by a backspace.
constexpr const char* kEndOfDataMarker = "E\bO\bF\b";

class CommandShell;

// The client instance and the server program setting; called by the
// command server's start and stop. The shell gives the messages' texts.
void StartServerLinks(const std::string& iniPath, CommandShell* shell);
void StopServerLinks();

int OpenServerLink(int link);          // 0, or the last attempt's negative code
int CloseServerLink(int link);         // 0, or -1 when the link is not open
void CloseAllServerLinks();
// 0 sent; -1 no entry (or the pipe execute failed); -2 the DDE transaction was refused.
int SendServerExecute(int link, const char* text);
// The answer cut at max characters with trailing blanks removed: its
// length, or -1 no entry, -2 no DDE answer, -5 no data (out is then empty).
int RequestServerItem(int link, const char* item, std::string& out, int max);
// Opens the link, requests the item, closes the link: 1 with the answer
// (an empty one counts), 0 after telling the operator why not.
int RequestServerItemOnce(int link, const char* item, std::string& out, int max);
// The server's column names: first = 1 opens the link, lists every name
// (again until two listings agree) and gives the first, first = 0 the next
// of that listing; 0 (the link closed again) when no more come.
int GetServerName(int first, int link, std::string& out);
// 1 when one of the links 1 to 4 opens (it is closed again at once).
int OpenFirstServerLink();
bool FindServerLink(int link);  // the link has an entry (it is not broken)
bool ServerLinkOpen(int link);  // its count is above 0
// Connected entries (tests and the state report).
int ServerLinkEntryCount();

}  // namespace tgcmd
