#include "url_list.h"

std::string CUrlList::JoinedFailures() const
{
    std::string list;
    for (const std::string& failure : m_failures) {
        if (!list.empty()) {
            list += "; ";
        }
        list += failure;
    }
    return list;
}
