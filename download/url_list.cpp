#include "url_list.h"

void CUrlList::NoteFailure(const std::string& text, const std::string& boxText)
{
    m_failures.push_back(text);
    m_boxFailures.push_back(boxText.empty() ? text : boxText);
}

std::string CUrlList::JoinedFailures(bool forBox) const
{
    std::string list;
    for (const std::string& failure : forBox ? m_boxFailures : m_failures) {
        if (!list.empty()) {
            list += "; ";
        }
        list += failure;
    }
    return list;
}
