#include "common/ui/forms.h"

#include <algorithm>

namespace forms_detail {
std::vector<std::pair<void **, std::function<void()>>> &registry()
{
    static std::vector<std::pair<void **, std::function<void()>>> r;
    return r;
}

void forget(void **slot)
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [slot](const auto &e) { return e.first == slot; }), r.end());
}
} // namespace forms_detail

void unloadAllForms()
{
    auto &r = forms_detail::registry();
    // Newest first: a window made by another's constructor goes before it.
    while (!r.empty()) {
        auto entry = r.back();
        r.pop_back();
        if (*entry.first)
            entry.second();
    }
}
