#include "DialogFilter.h"

#include <algorithm>

namespace platform::widgets {

std::wstring DialogFilterList(std::wstring_view filter) {
    std::wstring list(filter);
    std::replace(list.begin(), list.end(), L'|', L'\0');
    list.append(2, L'\0');
    return list;
}

} // namespace platform::widgets
