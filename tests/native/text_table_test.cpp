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
#include <string>

namespace {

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
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST(TextTable, GivesItsTextsAndTheEnglishOnesForTheRest)
{
    const std::string utf8 = "  dialog.cancel =  Schlie\xC3\x9F" "en \r\n"
                             "status.connecting=Verbinde mit %1 ...\n"
                             "# dialog.caption=Nein\n"
                             "dialog.rate_label=a=b\n";
    const std::string utf16 = Utf16Le(u"  dialog.cancel =  Schlie\u00DFen \r\n"
                                      u"status.connecting=Verbinde mit %1 ...\n"
                                      u"# dialog.caption=Nein\n"
                                      u"dialog.rate_label=a=b\n");
    const std::string pair = Utf16Le(u"dialog.caption=\U0001F600\n");
    const CBuiltInTextSource english;
    for (const std::string& bytes : {utf8, utf16, "\xEF\xBB\xBF" + utf8}) {
        TextTableTexts texts;
        ASSERT_EQ(ReadTextTable(bytes, english, texts).kind, TextTableProblem::None);
        const CTranslatedTextSource translated(english, texts);
        EXPECT_EQ(translated.LoadText(IDS_CANCEL_BUTTON), "Schlie\xC3\x9F" "en ");
        EXPECT_EQ(translated.LoadText(IDS_CONNECTING_TO), "Verbinde mit %1 ...");
        EXPECT_EQ(translated.LoadText(IDS_RATE_LABEL), "a=b");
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
    for (const char* file : {"de.txt", "fr.txt", "ru.txt"}) {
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
