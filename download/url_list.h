// The URLs one download tries, in their order: the URL, then its mirrors. Each URL starts
// the file anew with tries of its own, so no byte of one URL is ever followed by bytes of
// another; what each tried one failed with is kept for the end text.
#ifndef INSTALLHELPER_URL_LIST_H
#define INSTALLHELPER_URL_LIST_H

#include <cstddef>
#include <string>
#include <vector>

class CUrlList {
public:
    void Add(const std::string& url) { m_urls.push_back(url); }
    // The URL in hand: the first until MoveToNext. The list holds one at least.
    const std::string& InHand() const { return m_urls[m_inHand]; }
    bool IsFirst() const { return m_inHand == 0; }
    // Several URLs: a failure is listed against its URL, and the end text lists them all.
    bool Several() const { return m_urls.size() > 1; }
    bool NextLeft() const { return m_inHand + 1 < m_urls.size(); }
    void MoveToNext() { ++m_inHand; }

    // The failure of the URL in hand, as the end text names it.
    void NoteFailure(const std::string& text) { m_failures.push_back(text); }
    // Every failure noted, in order, "; " between two.
    std::string JoinedFailures() const;

private:
    std::vector<std::string> m_urls;
    std::size_t m_inHand = 0;
    std::vector<std::string> m_failures;
};

#endif
