// Translation tables: how their bytes are read, which lines stop a call and on which line,
// and the names they give texts under.
#include "builtin_text_source.h"
#include "string_ids.h"
#include "text_names.h"
#include "text_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST(TextTable, StopsOnTheLineThatIsWrong)
{
    struct Case {
        const char* label;
        std::string bytes;
        TextTableProblem::Kind kind;
        unsigned line;
    };
    const Case cases[] = {
        {"empty", "", TextTableProblem::None, 0},
        {"comments and blank lines", "# a\n; b\n\n   \n\t#c\r\n", TextTableProblem::None, 0},
        {"one text", "dialog.cancel=Abbrechen", TextTableProblem::None, 0},
        {"no line end at the end", "dialog.cancel=A\r\nstatus.retrieving=B", TextTableProblem::None, 0},
        {"an empty text", "dialog.cancel=", TextTableProblem::None, 0},
        {"no equals sign", "# x\ndialog.cancel Abbrechen\n", TextTableProblem::BadLine, 2},
        {"no name", "\n\n=Abbrechen\n", TextTableProblem::BadLine, 3},
        {"blanks for a name", " \t=Abbrechen\n", TextTableProblem::BadLine, 1},
        {"an unknown name", "dialog.cancel=A\ndialog.ok=OK\n", TextTableProblem::UnknownName, 2},
        {"a name in another case", "Dialog.Cancel=A\n", TextTableProblem::UnknownName, 1},
        {"a name given again", "dialog.cancel=A\n\ndialog.cancel=B\n", TextTableProblem::NameTwice, 3},
        {"a placeholder missing", "status.connecting=Verbinde\n", TextTableProblem::Placeholders, 1},
        {"a placeholder too many", "status.retrieving=Datei %1\n", TextTableProblem::Placeholders, 1},
        {"%2 for %1", "status.connecting=Verbinde mit %2\n", TextTableProblem::Placeholders, 1},
        {"both, in another order", "dialog.caption_percent=%2: %1 %\n", TextTableProblem::None, 0},
        {"%12 holds %1", "status.connecting=Verbinde %12\n", TextTableProblem::None, 0},
        {"%3 is no placeholder", "status.retrieving=Datei %3\n", TextTableProblem::None, 0},
        {"a placeholder in a text without", "dialog.cancel=%1\n", TextTableProblem::Placeholders, 1},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "dialog.cancel=Schlie\xC3\x9F" "en\n", TextTableProblem::None, 0},
        {"bad UTF-8", "dialog.cancel=A\ndialog.caption=\xC3(\n", TextTableProblem::NotText, 2},
        {"an overlong form", "dialog.cancel=\xC0\xBA", TextTableProblem::NotText, 1},
        {"an encoded surrogate", "dialog.cancel=\xED\xA0\x80", TextTableProblem::NotText, 1},
        {"a cut character", "\n\ndialog.cancel=\xE2\x82", TextTableProblem::NotText, 3},
        {"a NUL", std::string("dialog.cancel=A\0B", 17), TextTableProblem::NotText, 1},
        {"UTF-16 with its mark", std::string("\xFF\xFE" "d\0=\0", 6), TextTableProblem::UnknownName, 1},
        {"UTF-16 cut in a character", std::string("\xFF\xFE" "d\0=", 5), TextTableProblem::NotText, 1},
        {"UTF-16 lone surrogate", std::string("\xFF\xFE\n\0\x00\xD8", 6), TextTableProblem::NotText, 2},
        {"UTF-16 without mark is read as UTF-8", std::string("d\0", 2), TextTableProblem::NotText, 1},
        {"lines ended by a CR alone", "dialog.cancel=A\rdialog.ok=B\r", TextTableProblem::UnknownName, 2},
        {"CR LF, a CR alone and LF", "# a\r\n# b\r# c\ndialog.ok=x", TextTableProblem::UnknownName, 4},
        {"two CRs are two line ends", "\r\r=x", TextTableProblem::BadLine, 3},
        {"LF CR is two line ends", "\n\r=x", TextTableProblem::BadLine, 3},
        {"bad UTF-8 after lone CRs", "\r# a\r\xC3(", TextTableProblem::NotText, 3},
        {"bad UTF-8 right after a CR", "#\r\xC3(", TextTableProblem::NotText, 2},
        {"bad UTF-8 after CR LF", "#\r\n\xC3(", TextTableProblem::NotText, 2},
        {"UTF-16 with lone CRs", std::string("\xFF\xFE\r\0\r\0=\0", 8), TextTableProblem::BadLine, 3},
        {"UTF-16 bad after CR LF", std::string("\xFF\xFE\r\0\n\0\x00\xD8", 8), TextTableProblem::NotText, 2},
        {"UTF-16 bad after a CR", std::string("\xFF\xFE\r\0\x00\xD8", 6), TextTableProblem::NotText, 2},
        {"a text of 1,024 characters", "dialog.cancel=" + std::string(1024, 'x'), TextTableProblem::None, 0},
        {"a text of 1,025 characters", "#\ndialog.cancel=" + std::string(1025, 'x') + "\n", TextTableProblem::BadLine,
         2},
        {"blanks after the = are no part of the text", "dialog.cancel=  " + std::string(1024, 'x'),
         TextTableProblem::None, 0},
        {"trailing blanks are", "dialog.cancel=" + std::string(1024, 'x') + " ", TextTableProblem::BadLine, 1},
        {"1,024 two-byte characters", "dialog.cancel=" + Repeated("\xC3\x9F", 1024), TextTableProblem::None, 0},
        {"1,025 two-byte characters", "dialog.cancel=" + Repeated("\xC3\x9F", 1025), TextTableProblem::BadLine, 1},
        {"1,025 four-byte characters", "\r\rdialog.cancel=" + Repeated("\xF0\x9F\x98\x80", 1025),
         TextTableProblem::BadLine, 3},
    };
    const CBuiltInTextSource english;
    for (const Case& c : cases) {
        TextTableTexts texts;
        const TextTableProblem problem = ReadTextTable(c.bytes, english, texts);
        EXPECT_EQ(problem.kind, c.kind) << c.label;
        EXPECT_EQ(problem.line, c.line) << c.label;
        if (problem.kind != TextTableProblem::None) {
            EXPECT_TRUE(texts.empty()) << c.label;
        }
    }
}

// UTF-16 LE with a mark, a surrogate pair among the texts: everything comes out as UTF-8.
std::string Utf16Le(const std::u16string& text)
{
    // The mark FF FE announces the low byte first, and the loop writes every unit in that order. A
    // character beyond 16 bits is already two units in the u"" literal, so it needs no case of its
    // own here.
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST(TextTable, GivesItsTextsAndTheEnglishOnesForTheRest)
{
    // Blanks around the name and right after the equals sign are dropped, but the one at the end
    // of the text is kept, as the expected "en " shows, and the carriage return goes with the line
    // end. Only the first equals sign divides a line, so the rate label becomes "a=b". The literal
    // is split before "en" because the compiler would take the "e" as part of the hex escape.
    const std::string utf8 = "  dialog.cancel =  Schlie\xC3\x9F" "en \r\n"
                             "status.connecting=Verbinde mit %1 ...\n"
                             "# dialog.caption=Nein\n"
                             "dialog.rate_label=a=b\n";
    const std::string utf16 = Utf16Le(u"  dialog.cancel =  Schlie\u00DFen \r\n"
                                      u"status.connecting=Verbinde mit %1 ...\n"
                                      u"# dialog.caption=Nein\n"
                                      u"dialog.rate_label=a=b\n");
    // This character lies outside the 16-bit range and is stored as the units D83D DE00. The
    // reader has to join them into the four bytes F0 9F 98 80. Encoding each half on its own would
    // give invalid UTF-8.
    const std::string pair = Utf16Le(u"dialog.caption=\U0001F600\n");
    const CBuiltInTextSource english;
    // The same table in three encodings has to give the same texts: UTF-8 without a mark, UTF-16
    // with one, and UTF-8 with one.
    for (const std::string& bytes : {utf8, utf16, "\xEF\xBB\xBF" + utf8}) {
        TextTableTexts texts;
        ASSERT_EQ(ReadTextTable(bytes, english, texts).kind, TextTableProblem::None);
        const CTranslatedTextSource translated(english, texts);
        EXPECT_EQ(translated.LoadText(IDS_CANCEL_BUTTON), "Schlie\xC3\x9F" "en ");
        EXPECT_EQ(translated.LoadText(IDS_CONNECTING_TO), "Verbinde mit %1 ...");
        EXPECT_EQ(translated.LoadText(IDS_RATE_LABEL), "a=b");
        // The line for this name is commented out and the app title is not in the table at all, so
        // both must come from the English source behind the translated one.
        EXPECT_EQ(translated.LoadText(IDS_DIALOG_CAPTION), "File Download");
        EXPECT_EQ(translated.LoadText(IDS_APP_TITLE), "Dunmeric ");
    }
    TextTableTexts texts;
    ASSERT_EQ(ReadTextTable(pair, english, texts).kind, TextTableProblem::None);
    EXPECT_EQ(CTranslatedTextSource(english, texts).LoadText(IDS_DIALOG_CAPTION), "\xF0\x9F\x98\x80");
}

// Whether the table itself gives a text, as opposed to the English one under it: an older
// table's product names count only when it gives them.
TEST(TextTable, SaysWhichTextsItGivesItself)
{
    const CBuiltInTextSource english;
    TextTableTexts texts;
    ASSERT_EQ(ReadTextTable("dialog.source_product=Acme\ndialog.cancel=Abbrechen\n", english, texts).kind,
              TextTableProblem::None);
    const CTranslatedTextSource translated(english, texts);
    EXPECT_TRUE(translated.Gives(IDS_SOURCE_PRODUCT));
    EXPECT_TRUE(translated.Gives(IDS_CANCEL_BUTTON));
    EXPECT_FALSE(translated.Gives(IDS_CAPTION_PRODUCT));
    EXPECT_FALSE(translated.Gives(IDS_DIALOG_CAPTION));
    EXPECT_EQ(translated.LoadText(IDS_CAPTION_PRODUCT), english.LoadText(IDS_CAPTION_PRODUCT));
}

// Line ends of any of the three kinds, mixed, in both encodings.
TEST(TextTable, ALoneCrEndsALine)
{
    const std::string utf8 = "dialog.cancel=A\rdialog.caption=B\r\n\r\n\rstatus.retrieving=C\n\r";
    const CBuiltInTextSource english;
    for (const std::string& bytes : {utf8, Utf16Le(u"dialog.cancel=A\rdialog.caption=B\r\n\r\n\rstatus.retrieving=C\n\r")}) {
        TextTableTexts texts;
        ASSERT_EQ(ReadTextTable(bytes, english, texts).kind, TextTableProblem::None);
        const CTranslatedTextSource translated(english, texts);
        EXPECT_EQ(translated.LoadText(IDS_CANCEL_BUTTON), "A");
        EXPECT_EQ(translated.LoadText(IDS_DIALOG_CAPTION), "B");
        EXPECT_EQ(translated.LoadText(IDS_RETRIEVING_FILE), "C");
    }
}

TEST(TextTable, EveryNameIsOneTextOfTheTable)
{
    std::size_t count = 0;
    const TextName* names = TextNames(&count);
    std::set<std::string> seenNames;
    std::set<unsigned> seenIds;
    const CBuiltInTextSource english;
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(seenNames.insert(names[i].name).second) << names[i].name;
        EXPECT_TRUE(seenIds.insert(names[i].id).second) << names[i].name;
        EXPECT_FALSE(english.LoadText(names[i].id).empty()) << names[i].name;
        unsigned id = 0;
        EXPECT_TRUE(FindTextId(names[i].name, id) && id == names[i].id) << names[i].name;
    }
}

#ifdef IH_TRANSLATIONS_DIR
// The shipped tables read without a problem and translate every named text but the two
// product names, which an author's own table may give: they name no product, so without
// /source the dialog names the file it downloads.
TEST(TextTable, TheShippedTablesGiveEveryText)
{
    std::size_t count = 0;
    const TextName* names = TextNames(&count);
    const CBuiltInTextSource english;
    for (const char* file : {"de.txt", "fr.txt", "ru.txt", "en.txt"}) {
        std::ifstream in(std::string(IH_TRANSLATIONS_DIR) + "/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TextTableTexts texts;
        const TextTableProblem problem = ReadTextTable(bytes, english, texts);
        EXPECT_EQ(problem.kind, TextTableProblem::None) << file << " line " << problem.line;
        for (std::size_t i = 0; i < count; ++i) {
            bool given = false;
            for (const auto& text : texts) {
                given = given || text.first == names[i].id;
            }
            const bool product = names[i].id == IDS_SOURCE_PRODUCT || names[i].id == IDS_CAPTION_PRODUCT;
            EXPECT_EQ(given, !product) << file << (product ? " names a product: " : " has no ") << names[i].name;
        }
    }
}
#endif

#ifdef IH_TRANSLATIONS_DIR
std::string ShippedTable(const char* file)
{
    std::ifstream in(std::string(IH_TRANSLATIONS_DIR) + "/" + file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// en.txt is the English table: every named text exactly as the built-in table has it, so
// the file an author starts from cannot drift from what the DLL shows; only the two product
// names are left out, which no shipped table gives.
TEST(TextTable, TheEnglishTableGivesTheBuiltInTexts)
{
    TextTableTexts texts;
    const CBuiltInTextSource english;
    const TextTableProblem problem = ReadTextTable(ShippedTable("en.txt"), english, texts);
    ASSERT_EQ(problem.kind, TextTableProblem::None) << "line " << problem.line;
    std::size_t count = 0;
    const TextName* names = TextNames(&count);
    std::vector<const TextName*> given;
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i].id != IDS_SOURCE_PRODUCT && names[i].id != IDS_CAPTION_PRODUCT) {
            given.push_back(&names[i]);
        }
    }
    ASSERT_EQ(texts.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(texts[i].first, given[i]->id) << "en.txt gives its texts in the order of the names: " << given[i]->name;
        EXPECT_EQ(CTranslatedTextSource(english, texts).LoadText(given[i]->id), english.LoadText(given[i]->id))
            << given[i]->name;
    }
}

// Above each text of en.txt a comment says what fills each of its placeholders ("%1: ...").
TEST(TextTable, TheEnglishTableSaysWhatFillsEachPlaceholder)
{
    std::istringstream lines(ShippedTable("en.txt"));
    std::string comment;
    std::string line;
    std::size_t texts = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            comment.clear();
        } else if (line[0] == '#') {
            comment += line + "\n";
        } else {
            const std::string name = line.substr(0, line.find('='));
            const std::string text = line.substr(line.find('=') + 1);
            EXPECT_FALSE(comment.empty()) << name << " has no comment";
            for (const char* placeholder : {"%1", "%2"}) {
                if (text.find(placeholder) != std::string::npos) {
                    EXPECT_NE(comment.find(std::string(placeholder) + ":"), std::string::npos)
                        << name << ": nothing says what fills " << placeholder;
                }
            }
            comment.clear();
            ++texts;
        }
    }
    EXPECT_GT(texts, 0u);
}
#endif

#ifdef IH_MESSAGES_DOC
// Each name is in the Name column of the messages document, where an author looks it up.
TEST(TextTable, EveryNameIsListedInTheMessagesDocument)
{
    std::ifstream in(IH_MESSAGES_DOC, std::ios::binary);
    ASSERT_TRUE(in);
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    const TextName* names = TextNames(&count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_NE(doc.find(std::string("`") + names[i].name + "`"), std::string::npos) << names[i].name;
    }
}
#endif

} // namespace
