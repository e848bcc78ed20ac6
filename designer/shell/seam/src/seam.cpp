#include "tg_seam.h"

#include <windows.h>

#include <cstdio>

namespace tg {

namespace {

// A program built without one of its neighbours: not a state to run on.
constexpr UINT kMissingWireExitCode = 70;

std::vector<const SeamSlot*>& Slots() {
    static std::vector<const SeamSlot*> slots;
    return slots;
}

}  // namespace

SeamSlot::SeamSlot(const char* name) : name_(name) { Slots().push_back(this); }

void MissingWire(const char* name) {
    const std::string text = std::string("Nothing is installed behind ") + name + ": the program cannot go on.";
    OutputDebugStringA(text.c_str());
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    } else {
        MessageBoxA(nullptr, text.c_str(), "Tagmaro", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    }
    // Nothing else runs: destructors could reach the same empty seam.
    TerminateProcess(GetCurrentProcess(), kMissingWireExitCode);
    ExitProcess(kMissingWireExitCode);
}

std::vector<std::string> MissingWires() {
    std::vector<std::string> names;
    for (const SeamSlot* slot : Slots())
        if (!slot->Installed()) names.emplace_back(slot->Name());
    return names;
}

void CheckWires() {
    for (const SeamSlot* slot : Slots())
        if (!slot->Installed()) MissingWire(slot->Name());
}

}  // namespace tg
