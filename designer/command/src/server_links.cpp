// The database server links: a counted entry per link, reached by DDE or
// by the client half of the pipe transport.
#include "tg_server_links.h"

#include <dde.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tg_command.h"
#include "tg_command_host.h"
#include "tg_model.h"
#include "tg_pipe.h"
#include "tg_pump.h"

namespace tgcmd {

namespace {

enum class Transport { Pipe, Dde };

struct LinkEntry {
    int link = 0;
    Transport transport = Transport::Dde;
    HCONV conversation = nullptr;
    HSZ service = nullptr;
    HSZ topic = nullptr;
    PipeClient* pipe = nullptr;
    // The conversation's own window, where its server's messages arrive;
    // whether the server follows each answer with an acknowledgement, and
    // whether the last answer's is still to come (see TakeTrailingAck).
    HWND window = nullptr;
    bool trailsAcks = false;
    bool ackOwed = false;
    // A hold on each requested item's global atom, let go when the link
    // ends (see RequestServerItem).
    std::vector<ATOM> itemHolds;
};

// A link's column names, listed whole when the listing starts and handed
// out one by one.
struct NameListing {
    bool active = false;
    std::vector<std::string> names;
    std::size_t next = 0;
};

struct LinksState {
    DWORD instance = 0;
    CommandShell* shell = nullptr;
    DWORD transactionWait = 0;
    bool starting = false;
    std::vector<LinkEntry> entries;
    int counts[kServerLinkCount + 1] = {};
    bool serverProgramTried = false;
    std::string serverProgram;
    NameListing listings[kServerLinkCount + 1];
};

LinksState& L() {
    static LinksState state;
    return state;
}

// Link 0 counts as link 1.
int LinkNumber(int link) { return link == 0 ? 1 : link; }
bool ValidLink(int link) { return link >= 1 && link <= kServerLinkCount; }

std::string SlotText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

LinkEntry* FindEntry(int link) {
    for (LinkEntry& e : L().entries)
        if (e.link == link) return &e;
    return nullptr;
}

void FreeDdeNames(LinkEntry& e) {
    if (e.service) DdeFreeStringHandle(L().instance, e.service);
    if (e.topic) DdeFreeStringHandle(L().instance, e.topic);
    e.service = e.topic = nullptr;
    for (ATOM atom : e.itemHolds) GlobalDeleteAtom(atom);
    e.itemHolds.clear();
}

void RemoveEntry(std::size_t index) {
    LinksState& s = L();
    if (index >= s.entries.size()) return;
    if (s.entries[index].transport == Transport::Dde) FreeDdeNames(s.entries[index]);
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(index));
}

HDDEDATA CALLBACK DdeClientCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA, ULONG_PTR transaction,
                                    ULONG_PTR) {
    LinksState& s = L();
    if (s.starting) return nullptr;
    if (type == XTYP_XACT_COMPLETE && s.transactionWait && transaction == s.transactionWait) s.transactionWait = 0;
    if (type == XTYP_DISCONNECT) {
        // The server ended the conversation: the link is broken until its users close it.
        for (std::size_t i = s.entries.size(); i-- > 0;)
            if (s.entries[i].transport == Transport::Dde && s.entries[i].conversation == conversation) RemoveEntry(i);
    }
    return (type & XCLASS_BOOL) == XCLASS_BOOL ? reinterpret_cast<HDDEDATA>(1) : nullptr;
}

bool RunsOnWine() {
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

int ConnectServerLink(int link) {
    LinksState& s = L();
    if (s.entries.size() >= kServerLinkEntriesMax) return kLinkErrNoEntry;
    const tg::ServerLinkSlot& slot = tg::Model().links.links[link - 1];
    const std::string service = SlotText(slot.service, sizeof slot.service);
    const std::string topic = SlotText(slot.topic, sizeof slot.topic);
    LinkEntry e;
    e.link = link;
    if (!LinksUseDde()) {
        if (service.empty() && topic.empty()) return kLinkErrNoEntry;
        const std::string name = service + "_" + topic;
        // A local pipe of this machine only: names from a label file must
        // not reach another machine's pipe or a path.
        if (name.find_first_of("\\/:") != std::string::npos) return kLinkErrNoEntry;
        e.transport = Transport::Pipe;
        e.pipe = PipeConnect(name, kLinkPipeTimeoutMs, static_cast<std::uintptr_t>(link));
        if (!e.pipe) return kLinkErrNoEntry;
        // Any program may create a pipe of that name: only one of this user
        // feeds label data.
        if (!PipeServedByThisUser(e.pipe)) {
            PipeEndConversation(e.pipe);
            PipeClose(e.pipe);
            return kLinkErrNoEntry;
        }
    } else {
        if (service.empty() || topic.empty() || !s.instance) return kLinkErrNoEntry;
        e.transport = Transport::Dde;
        e.service = DdeCreateStringHandleA(s.instance, service.c_str(), CP_WINANSI);
        e.topic = DdeCreateStringHandleA(s.instance, topic.c_str(), CP_WINANSI);
        if (e.service && e.topic) e.conversation = DdeConnect(s.instance, e.service, e.topic, nullptr);
        if (!e.conversation) {
            FreeDdeNames(e);
            return kLinkErrNoEntry;
        }
        CONVINFO info{};
        info.cb = sizeof info;
        if (DdeQueryConvInfo(e.conversation, QID_SYNC, &info)) e.window = info.hwnd;
        e.trailsAcks = RunsOnWine();
    }
    s.entries.push_back(e);
    return 0;
}

// The configured server program, started once per run; its process, or
// null when it was tried before, is not set or does not start.
HANDLE StartServerProgram() {
    LinksState& s = L();
    if (s.serverProgramTried) return nullptr;
    s.serverProgramTried = true;
    if (s.serverProgram.empty()) return nullptr;
    std::string line = s.serverProgram;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// A program just started needs a moment before it serves: the connection
// is tried again until it answers, the program ends or the wait is over.
int ConnectToStartedServer(int link, HANDLE process) {
    WaitForInputIdle(process, kServerStartWaitMs);
    const DWORD start = GetTickCount();
    int result;
    while ((result = ConnectServerLink(link)) != 0 && GetTickCount() - start < kServerStartWaitMs) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) break;
        tg::PumpWait(kServerRetryMs);
    }
    return result;
}

// Wine's DDE servers follow each answer with a positive acknowledgement.
// One still on its way when the next transaction starts is taken for that
// transaction's reply: a request is then refused, and its answer, coming
// after, is dropped although the server acted on it (and stepped its name
// cursor). The acknowledgement is let go here once it is queued, waiting
// for it at most ms; true when it came.
bool TakeTrailingAck(LinkEntry& e, DWORD ms) {
    if (!e.window) return false;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        if (PeekMessageW(&m, e.window, WM_DDE_ACK, WM_DDE_ACK, PM_REMOVE)) {
            DispatchMessageW(&m);
            return true;
        }
        const DWORD spent = GetTickCount() - start;
        if (spent >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min(ms - spent, kLinkAckPollMs), QS_ALLPOSTMESSAGE);
    }
}

// After an answer: its acknowledgement, awaited while the server is taken
// to send them (from the start under Wine, whose DDE servers all do), else
// noted as owed and looked for before the next exchange. A server that let
// an awaited one pass is taken to send none.
void SettleAnswer(LinkEntry& e, DWORD ms) {
    const bool came = TakeTrailingAck(e, e.trailsAcks ? ms : 0);
    e.trailsAcks = came;
    e.ackOwed = !came;
}

// Before an exchange: a server whose last answer's acknowledgement is
// queued by now is one that sends them.
void SettleOwedAck(LinkEntry& e) {
    if (e.ackOwed && TakeTrailingAck(e, 0)) e.trailsAcks = true;
    e.ackOwed = false;
}

// The text cut at max characters, the end-of-data marker turned into no data.
int FinishAnswer(std::string text, int max, std::string& out) {
    out.clear();
    if (max >= 0 && text.size() > static_cast<std::size_t>(max)) text.resize(static_cast<std::size_t>(max));
    if (text == kEndOfDataMarker) return kLinkErrNoData;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out = text;
    return static_cast<int>(out.size());
}

}  // namespace

// The message of a failed single request (text 203 as the caption).
void ShowLinkMessageBox(int textNumber) {
    CommandShell* shell = L().shell;
    if (!shell) return;
    MessageBoxA(shell->ActiveWindow(), shell->MessageText(textNumber).c_str(),
                shell->MessageText(kTextLinkCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void StartServerLinks(const std::string& iniPath, CommandShell* shell) {
    LinksState& s = L();
    s.starting = true;
    s.shell = shell;
    char program[kServerProgramMax + 1] = {};
    GetPrivateProfileStringA("Database", "ServerProgram", "", program, sizeof program, iniPath.c_str());
    s.serverProgram = program;
    s.serverProgramTried = false;
    if (!s.instance && DdeInitializeA(&s.instance, DdeClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        s.instance = 0;  // links then use the pipe only
    s.starting = false;
}

void StopServerLinks() {
    LinksState& s = L();
    CloseAllServerLinks();
    if (s.instance) DdeUninitialize(s.instance);
    s.instance = 0;
    s.shell = nullptr;
}

int OpenServerLink(int link) {
    LinksState& s = L();
    link = LinkNumber(link);
    if (!ValidLink(link)) return kLinkErrNoEntry;
    if (s.counts[link] > 0) {
        ++s.counts[link];
        return 0;
    }
    int result = ConnectServerLink(link);
    if (result != 0) {
        if (HANDLE process = StartServerProgram()) {
            result = ConnectToStartedServer(link, process);
            CloseHandle(process);
        }
    }
    if (result == 0) s.counts[link] = 1;
    return result;
}

int CloseServerLink(int link) {
    LinksState& s = L();
    link = LinkNumber(link);
    if (!ValidLink(link) || s.counts[link] <= 0) return kLinkErrNoEntry;
    if (--s.counts[link] > 0) return 0;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].link != link) continue;
        LinkEntry& e = s.entries[i];
        if (e.transport == Transport::Pipe) {
            PipeEndConversation(e.pipe);
            PipeClose(e.pipe);
            e.pipe = nullptr;
        } else if (e.conversation) {
            DdeDisconnect(e.conversation);
        }
        RemoveEntry(i);
        return 0;
    }
    return kLinkErrNoEntry;  // broken: the server had gone
}

void CloseAllServerLinks() {
    LinksState& s = L();
    while (!s.entries.empty()) {
        const int link = s.entries.front().link;
        s.counts[link] = 1;
        CloseServerLink(link);
    }
    std::fill(std::begin(s.counts), std::end(s.counts), 0);
    for (NameListing& listing : s.listings) listing = NameListing{};
}

int SendServerExecute(int link, const char* text) {
    LinkEntry* e = FindEntry(LinkNumber(link));
    if (!e || !text) return kLinkErrNoEntry;
    if (e->transport == Transport::Pipe) return PipeExecute(e->pipe, text) == 0 ? 0 : kLinkErrNoEntry;
    // Synchronous, waiting at most 5 s: the library dispatches messages
    // meanwhile, and Wine's conversations take no synchronous request after
    // an asynchronous transaction.
    SettleOwedAck(*e);
    std::vector<char> bytes(text, text + std::strlen(text) + 1);
    DWORD status = 0;
    if (!DdeClientTransaction(reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), e->conversation,
                              nullptr, CF_TEXT, XTYP_EXECUTE, kLinkExecuteWaitMs, &status))
        return kLinkErrRefused;
    return 0;
}

int RequestServerItem(int link, const char* item, std::string& out, int max) {
    LinksState& s = L();
    out.clear();
    LinkEntry* e = FindEntry(LinkNumber(link));
    if (!e || !item) return kLinkErrNoEntry;
    std::vector<char> work(kLinkWorkBlock, 0);
    if (e->transport == Transport::Pipe) {
        int n = PipeRequest(e->pipe, item, work.data(), work.size() - 1, nullptr);
        if (n < 0) return kLinkErrNoData;
        return FinishAnswer(std::string(work.data(), strnlen(work.data(), static_cast<std::size_t>(n))), max, out);
    }
    HSZ name = DdeCreateStringHandleA(s.instance, item, CP_WINANSI);
    if (!name) return kLinkErrNoData;
    // Wine's DDE lets go of an item's atom once too often around a request;
    // when the next item's name is given the freed atom, the server program
    // reads an empty item and answers for it (1 run in 10 here). A hold on
    // the name for the transaction, and on its atom for the link's life,
    // keeps the atom of every name asked for from being given to another.
    DdeKeepStringHandle(s.instance, name);
    const ATOM known = GlobalFindAtomA(item);
    if (!known || std::find(e->itemHolds.begin(), e->itemHolds.end(), known) == e->itemHolds.end())
        if (const ATOM atom = GlobalAddAtomA(item)) e->itemHolds.push_back(atom);
    HDDEDATA data = nullptr;
    const HCONV conversation = e->conversation;
    SettleOwedAck(*e);
    // A request that timed out is not asked again: its answer may still come
    // and would then be taken for the answer to the next request (another
    // item's value). It waits once for all the steps' time together; only a
    // refused or lost request is asked again, step by step.
    DWORD patience = 0;
    for (int i = 1; i <= kLinkRequestTries; ++i) patience += kLinkRequestStepMs * static_cast<DWORD>(i);
    for (int i = 1; i <= kLinkRequestTries && !data; ++i) {
        // An acknowledgement still queued from the last exchange would be
        // taken for this request's refusal: it is dispatched first.
        tg::PumpMessages();
        data = DdeClientTransaction(nullptr, 0, conversation, name, CF_TEXT, XTYP_REQUEST, patience, nullptr);
        if (!data && DdeGetLastError(s.instance) == DMLERR_DATAACKTIMEOUT) break;
        // A refusal may come before the answer it stands for: the step's
        // wait lets that answer arrive outside a transaction, where it is
        // dropped, before the request is asked again.
        if (!data) tg::PumpWait(kLinkRequestStepMs * static_cast<DWORD>(i));
    }
    // Both holds let go: the one taken above and the one it was made with.
    DdeFreeStringHandle(s.instance, name);
    DdeFreeStringHandle(s.instance, name);
    if (!data) return kLinkErrRefused;
    // The server may have ended the conversation meanwhile.
    e = FindEntry(LinkNumber(link));
    if (e && e->conversation == conversation) SettleAnswer(*e, patience);
    DdeGetData(data, reinterpret_cast<LPBYTE>(work.data()), static_cast<DWORD>(work.size() - 1), 0);
    DdeFreeDataHandle(data);
    return FinishAnswer(std::string(work.data()), max, out);
}

int RequestServerItemOnce(int link, const char* item, std::string& out, int max) {
    out.clear();
    if (OpenServerLink(link) != 0) {
        ShowLinkMessageBox(kTextLinkNotOpened);
        return 0;
    }
    const int result = RequestServerItem(link, item, out, max);
    CloseServerLink(link);
    if (result >= 0) return 1;
    ShowLinkMessageBox(result == kLinkErrRefused ? kTextLinkNoAnswer : kTextLinkNoData);
    return 0;
}

namespace {

// One pass over the server's names: "__1Name", then "__2Name" until no
// name comes (or the bound is reached).
std::vector<std::string> ListColumnNames(int link) {
    std::vector<std::string> names;
    std::string name;
    for (int i = 0; i < kColumnListMax; ++i) {
        const int r = RequestServerItem(link, i == 0 ? kFirstNameItem : kNextNameItem, name, kColumnNameMax);
        if (r < 0 || name.empty()) break;
        names.push_back(name);
    }
    return names;
}

// The server steps its name cursor on every request it answers, so a
// request lost and asked again skips a name: the listing is repeated until
// two passes agree. Without agreement the longest pass is taken, as a lost
// answer only ever drops names.
std::vector<std::string> AgreedColumnNames(int link) {
    std::vector<std::string> last = ListColumnNames(link), longest = last;
    for (int pass = 1; pass < kColumnListTries; ++pass) {
        std::vector<std::string> again = ListColumnNames(link);
        if (again == last) return again;
        if (again.size() > longest.size()) longest = again;
        last = std::move(again);
    }
    return longest;
}

}  // namespace

int GetServerName(int first, int link, std::string& out) {
    out.clear();
    link = LinkNumber(link);
    if (!ValidLink(link)) return 0;
    NameListing& listing = L().listings[link];
    if (first) {
        if (OpenServerLink(link) != 0) return 0;
        listing.names = AgreedColumnNames(link);
        listing.next = 0;
        listing.active = true;
    }
    if (listing.active) {
        if (listing.next < listing.names.size()) {
            out = listing.names[listing.next++];
            return 1;
        }
        listing = NameListing{};
        CloseServerLink(link);
        return 0;
    }
    // A caller that did not start the listing asks the server itself.
    const int result = RequestServerItem(link, kNextNameItem, out, kColumnNameMax);
    if (result >= 0 && !out.empty()) return 1;
    out.clear();
    CloseServerLink(link);
    return 0;
}

int OpenFirstServerLink() {
    for (int link = 1; link <= kServerLinkCount; ++link) {
        if (OpenServerLink(link) != 0) continue;
        CloseServerLink(link);
        return 1;
    }
    return 0;
}

bool FindServerLink(int link) { return FindEntry(LinkNumber(link)) != nullptr; }

bool ServerLinkOpen(int link) {
    link = LinkNumber(link);
    return ValidLink(link) && L().counts[link] > 0;
}

int ServerLinkEntryCount() { return static_cast<int>(L().entries.size()); }

}  // namespace tgcmd
