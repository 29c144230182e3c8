// The one instance of each window. form<T>() creates the window hidden on
// first use and returns it; code may write into a window that was never
// shown. unloadForm<T>() destroys it so that the next use gets a fresh one.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace forms_detail {
// Destroyers of every window created so far, newest last.
std::vector<std::pair<void **, std::function<void()>>> &registry();
void forget(void **slot);
} // namespace forms_detail

template <class T> T *&formSlot()
{
    static T *instance = nullptr;
    return instance;
}

template <class T> T &form()
{
    T *&slot = formSlot<T>();
    if (!slot) {
        slot = new T();
        T **s = &slot;
        forms_detail::registry().emplace_back(reinterpret_cast<void **>(s), [s] {
            delete *s;
            *s = nullptr;
        });
    }
    return *slot;
}

// True when the window exists (was used and not unloaded since).
template <class T> bool formLoaded() { return formSlot<T>() != nullptr; }

template <class T> void unloadForm()
{
    T *&slot = formSlot<T>();
    if (!slot)
        return;
    T *w = slot;
    slot = nullptr;
    forms_detail::forget(reinterpret_cast<void **>(&slot));
    delete w;
}

// Destroys every window (end of the program, and between tests).
void unloadAllForms();
