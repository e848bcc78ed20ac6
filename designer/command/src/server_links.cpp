// The database server links: a counted entry per link, reached by DDE or
// by the client half of the pipe transport.
#include "tg_server_links.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tg_command.h"
#include "tg_model.h"
#include "tg_pipe.h"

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
    // A hold on each requested item's global atom, let go when the link
    // ends (see RequestServerItem).
    std::vector<ATOM> itemHolds;
};

struct LinksState {
    DWORD instance = 0;
    bool starting = false;
    std::vector<LinkEntry> entries;
    int counts[kServerLinkCount + 1] = {};
    bool serverProgramTried = false;
    std::string serverProgram;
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

HDDEDATA CALLBACK DdeClientCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    LinksState& s = L();
    if (s.starting) return nullptr;
    if (type == XTYP_DISCONNECT) {
        // The server ended the conversation: the link is broken until its users close it.
        for (std::size_t i = s.entries.size(); i-- > 0;)
            if (s.entries[i].transport == Transport::Dde && s.entries[i].conversation == conversation) RemoveEntry(i);
    }
    return (type & XCLASS_BOOL) == XCLASS_BOOL ? reinterpret_cast<HDDEDATA>(1) : nullptr;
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
        e.transport = Transport::Pipe;
        e.pipe = PipeConnect(service + "_" + topic, kLinkPipeTimeoutMs, static_cast<std::uintptr_t>(link));
        if (!e.pipe) return kLinkErrNoEntry;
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
    }
    s.entries.push_back(e);
    return 0;
}

bool StartServerProgram() {
    LinksState& s = L();
    if (s.serverProgramTried) return false;
    s.serverProgramTried = true;
    if (s.serverProgram.empty()) return false;
    return WinExec(s.serverProgram.c_str(), SW_SHOWNORMAL) > 31;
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

void StartServerLinks(const std::string& iniPath) {
    LinksState& s = L();
    s.starting = true;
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
    if (result != 0 && StartServerProgram()) result = ConnectServerLink(link);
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
}

int SendServerExecute(int link, const char* text) {
    LinkEntry* e = FindEntry(LinkNumber(link));
    if (!e || !text) return kLinkErrNoEntry;
    if (e->transport == Transport::Pipe) return PipeExecute(e->pipe, text) == 0 ? 0 : kLinkErrNoEntry;
    // Synchronous, waiting at most 5 s: the library dispatches messages
    // meanwhile, and Wine's conversations take no synchronous request after
    // an asynchronous transaction.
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
    // A request that timed out is not asked again: its answer may still come
    // and would then be taken for the answer to the next request (another
    // item's value). It waits once for all the steps' time together; only a
    // refused or lost request is asked again, step by step.
    DWORD patience = 0;
    for (int i = 1; i <= kLinkRequestTries; ++i) patience += kLinkRequestStepMs * static_cast<DWORD>(i);
    for (int i = 1; i <= kLinkRequestTries && !data; ++i) {
        data = DdeClientTransaction(nullptr, 0, conversation, name, CF_TEXT, XTYP_REQUEST, patience, nullptr);
        if (!data && DdeGetLastError(s.instance) == DMLERR_DATAACKTIMEOUT) break;
        if (!data) Sleep(0);
    }
    DdeFreeStringHandle(s.instance, name);
    DdeFreeStringHandle(s.instance, name);
    if (!data) return kLinkErrRefused;
    DdeGetData(data, reinterpret_cast<LPBYTE>(work.data()), static_cast<DWORD>(work.size() - 1), 0);
    DdeFreeDataHandle(data);
    return FinishAnswer(std::string(work.data()), max, out);
}

int ServerLinkEntryCount() { return static_cast<int>(L().entries.size()); }

}  // namespace tgcmd
