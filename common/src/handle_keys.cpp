#include "tg_common.h"

#include <mutex>
#include <unordered_map>

namespace tg {
namespace {

struct KeyTable {
    std::mutex lock;
    std::unordered_map<std::uint32_t, HGLOBAL> byKey;
    std::unordered_map<HGLOBAL, std::uint32_t> byHandle;
    std::uint32_t next = 1;
};

KeyTable& Table() {
    static KeyTable table;
    return table;
}

}  // namespace

std::uint32_t KeyFromGlobal(HGLOBAL mem) {
    if (!mem) return 0;
    KeyTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.byHandle.find(mem);
    if (it != t.byHandle.end()) return it->second;
    // Skip 0 and any key still live after wrap-around.
    while (t.next == 0 || t.byKey.count(t.next)) ++t.next;
    std::uint32_t key = t.next++;
    t.byKey[key] = mem;
    t.byHandle[mem] = key;
    return key;
}

HGLOBAL GlobalFromKey(std::uint32_t key) {
    if (!key) return nullptr;
    KeyTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.byKey.find(key);
    return it == t.byKey.end() ? nullptr : it->second;
}

void ForgetKey(std::uint32_t key) {
    KeyTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.byKey.find(key);
    if (it == t.byKey.end()) return;
    t.byHandle.erase(it->second);
    t.byKey.erase(it);
}

bool FreeKeyedGlobal(std::uint32_t key) {
    HGLOBAL mem = GlobalFromKey(key);
    if (!mem) return false;
    ForgetKey(key);
    GlobalFree(mem);
    return true;
}

std::size_t LiveKeyCount() {
    KeyTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.byKey.size();
}

}  // namespace tg
