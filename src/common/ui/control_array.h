// A control array: controls of one kind addressed by the numbers the
// windows use for them, gaps allowed. Asking for an element that does not
// exist raises run-time error 340.
#pragma once

#include "common/vb.h"

#include <QString>
#include <map>

template <class T> class ControlArray {
public:
    T *operator()(int index) const
    {
        auto it = items_.find(index);
        if (it == items_.end() || !it->second)
            throw VbError(vb::ErrControlArray,
                          QStringLiteral("Control array element '%1' doesn't exist").arg(index));
        return it->second;
    }
    T *operator[](int index) const { return (*this)(index); }
    bool exists(int index) const { return items_.count(index) && items_.at(index); }
    void add(int index, T *control) { items_[index] = control; }
    int lbound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int ubound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    int count() const { return int(items_.size()); }
    // Iteration in index order: for (auto [i, c] : array).
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::map<int, T *> items_;
};
