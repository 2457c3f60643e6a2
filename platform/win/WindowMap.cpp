/*
 * Keeps one process-wide table from window handle to the toolkit object that answers for it,
 * guarded by a single mutex. Lookups prefer an attached object and fall back to a wrapper, which
 * is made on demand and owned by the table. An entry lasts while either pointer is set. Wrappers
 * are unlinked under the lock but deleted after it is released, with their handle cleared first,
 * because a CWnd destructor that still has a handle looks itself up here.
 */
#include "platform/win/WindowMap.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/toolkit.h"

namespace platform::win {
namespace {

struct Entry {
    CWnd* attached = nullptr;
    CWnd* wrapper = nullptr;
};

struct Map {
    std::mutex mutex;
    std::unordered_map<HWND, Entry> entries;

    ~Map() {
        // The library is unloading: the wrappers are ours to free.
        for (auto& [hwnd, entry] : entries) {
            if (!entry.wrapper) continue;
            entry.wrapper->m_hWnd = nullptr;  // so its destructor does not look itself up
            delete entry.wrapper;
        }
    }
};

Map& TheMap() {
    static Map map;
    return map;
}

// Collects the wrappers of windows that no longer exist. Lock held; the
// wrappers are deleted by the caller after unlocking.
void TakeDeadWrappersLocked(Map& map, std::vector<CWnd*>* dead) {
    for (auto it = map.entries.begin(); it != map.entries.end();) {
        Entry& entry = it->second;
        if (entry.wrapper && !::IsWindow(it->first)) {
            dead->push_back(entry.wrapper);
            entry.wrapper = nullptr;
        }
        if (!entry.attached && !entry.wrapper)
            it = map.entries.erase(it);
        else
            ++it;
    }
}

}  // namespace

CWnd* AttachedObject(HWND window) {
    if (!window) return nullptr;
    Map& map = TheMap();
    std::lock_guard<std::mutex> guard(map.mutex);
    auto it = map.entries.find(window);
    return it == map.entries.end() ? nullptr : it->second.attached;
}

bool AttachObject(HWND window, CWnd* object) {
    if (!window || !object || !::IsWindow(window)) return false;
    Map& map = TheMap();
    std::lock_guard<std::mutex> guard(map.mutex);
    // Reuses the entry if a wrapper already stands for the window; the wrapper stays owned by the
    // map, hidden behind the attached object until that is detached.
    Entry& entry = map.entries[window];
    if (entry.attached) return false;
    entry.attached = object;
    return true;
}

void DetachObject(HWND window, CWnd* object) {
    if (!window) return;
    Map& map = TheMap();
    std::lock_guard<std::mutex> guard(map.mutex);
    auto it = map.entries.find(window);
    // The comparison keeps an object that is no longer attached from removing the one that took
    // its place.
    if (it == map.entries.end() || it->second.attached != object) return;
    it->second.attached = nullptr;
    if (!it->second.wrapper) map.entries.erase(it);
}

CWnd* ObjectOrWrapper(HWND window, CWnd* (*make)(HWND window)) {
    if (!window || !::IsWindow(window)) return nullptr;
    Map& map = TheMap();
    std::vector<CWnd*> dead;
    CWnd* answer = nullptr;
    {
        std::lock_guard<std::mutex> guard(map.mutex);
        auto it = map.entries.find(window);
        if (it != map.entries.end() && (it->second.attached || it->second.wrapper)) {
            answer = it->second.attached ? it->second.attached : it->second.wrapper;
        } else {
            TakeDeadWrappersLocked(map, &dead);
            // Runs with the mutex held, and std::mutex is not recursive, so make must not call
            // back into this map.
            answer = make(window);
            // Indexed by handle again because the sweep may have erased the entry that the
            // iterator pointed to.
            map.entries[window].wrapper = answer;
        }
    }
    for (CWnd* wrapper : dead) {
        wrapper->m_hWnd = nullptr;
        delete wrapper;
    }
    return answer;
}

void DeleteAllWrappers() {
    Map& map = TheMap();
    std::vector<CWnd*> wrappers;
    {
        std::lock_guard<std::mutex> guard(map.mutex);
        for (auto it = map.entries.begin(); it != map.entries.end();) {
            if (it->second.wrapper) wrappers.push_back(it->second.wrapper);
            it->second.wrapper = nullptr;
            // Entries with an attached object stay, since their creators own those objects and
            // still detach them.
            if (!it->second.attached)
                it = map.entries.erase(it);
            else
                ++it;
        }
    }
    for (CWnd* wrapper : wrappers) {
        wrapper->m_hWnd = nullptr;
        delete wrapper;
    }
}

}  // namespace platform::win
