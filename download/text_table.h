// A translation table: the author's own words for the named texts (text_names.h), read
// from the bytes of a file. The file is UTF-8, with or without a byte-order mark, or
// UTF-16 LE with one; each line is "name=text" (blanks around the name and right after the
// "=" are not part of either), and blank lines and lines starting with "#" or ";" say
// nothing. A line ends at LF, CR LF or a CR alone; a text has at most 1,024 characters. A
// text keeps the placeholders of the English one: %1 and %2, as the message formatter fills
// them, each present in both or in neither.
#ifndef INSTALLHELPER_TEXT_TABLE_H
#define INSTALLHELPER_TEXT_TABLE_H

#include "text_source.h"

#include <string>
#include <utility>
#include <vector>

struct TextTableProblem {
    enum Kind {
        None,
        NotText,      // bytes that are no UTF-8 (or UTF-16) character, or a NUL
        BadLine,      // a line without "=", with no name before it, or a text over 1,024 characters
        UnknownName,  // a name that no text has
        NameTwice,    // a name that an earlier line gave already
        Placeholders, // a placeholder missing, or one that the English text does not have
    } kind = None;
    unsigned line = 0; // from 1; the line the problem is on
};

// The texts a table gives, each under its string-table id, in the order of its lines.
using TextTableTexts = std::vector<std::pair<unsigned, std::string>>;

// The texts of the table by string-table id, in UTF-8. `english` gives the texts whose
// placeholders the table's must keep. Nothing is kept in `texts` when there is a problem.
TextTableProblem ReadTextTable(const std::string& bytes, const CTextSource& english,
                               TextTableTexts& texts);

// The texts of a table, and for every id it does not give, the text of the source under it.
class CTranslatedTextSource : public CTextSource {
public:
    CTranslatedTextSource(const CTextSource& base, TextTableTexts texts)
        : m_base(base), m_texts(std::move(texts))
    {
    }
    std::string LoadText(unsigned id) const override;
    // Whether the table itself gives the text of `id`.
    bool Gives(unsigned id) const;

private:
    const CTextSource& m_base;
    const TextTableTexts m_texts;
};

#endif
