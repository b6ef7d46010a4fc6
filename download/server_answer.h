// The server's answer as an error text names it: the status code and the reason phrase the
// server sent. The phrase comes from the network, so only its printable ASCII goes into a
// text that a log or a box shows, and only so much of it.
#ifndef INSTALLHELPER_SERVER_ANSWER_H
#define INSTALLHELPER_SERVER_ANSWER_H

#include <cstddef>
#include <string>

// The longest reason phrase shown; a longer one is cut there.
constexpr std::size_t kMaxReasonPhraseLength = 64;

// "404 Not Found" from 404 and the phrase as received: every byte outside printable ASCII
// (controls, DEL, bytes of 0x80 and above) becomes '?', blanks at either end go, and the
// phrase is cut at kMaxReasonPhraseLength; without a phrase, the code alone ("404").
std::string ServerAnswerText(unsigned status, const std::string& reasonPhrase);

#endif
