// The server's status and reason phrase as the error text names them, as a table: phrases
// as servers send them, and the bytes a hostile one might.
#include "server_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ServerAnswer, NamesTheCodeAndAPrintableBoundedPhrase)
{
    const std::string longPhrase(200, 'x');
    struct Case {
        unsigned status;
        std::string phrase;
        std::string text;
    } const cases[] = {
        {404, "Not Found", "404 Not Found"},
        {500, "Internal Server Error", "500 Internal Server Error"},
        {403, "", "403"},
        {503, "   ", "503"},
        {418, "  I'm a teapot \t", "418 I'm a teapot"},
        {404, "Nicht gefunden \xC3\xA4", "404 Nicht gefunden ??"},
        {400, std::string("Bad\0Request", 11), "400 Bad?Request"},
        {404, "Not\r\nSet-Cookie: x", "404 Not??Set-Cookie: x"},
        {404, "tab\tinside\x7F", "404 tab?inside?"},
        {999, longPhrase, "999 " + std::string(kMaxReasonPhraseLength, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerAnswerText(c.status, c.phrase), c.text) << c.phrase;
    }
}

} // namespace
