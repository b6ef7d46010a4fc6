// The lines an unpack prints, built from texts with placeholders (the string table's, or a
// translation table's) in the form of the call: the plain exports keep the lines they have
// always printed, the extended calls and the plugin print one form for one prefix or two.
#ifndef INSTALLHELPER_UNPACK_LINES_H
#define INSTALLHELPER_UNPACK_LINES_H

#include <cstddef>
#include <cstdint>
#include <string>

// The texts the lines are made of, in the text of the lines (the code page they are shown
// in). %1 and %2 are filled as the message formatter fills them.
struct UnpackLineTexts {
    std::string preparing;   // the first line; %1 the count the header announces
    std::string noCount;     // the line after it when the header holds no number
    std::string endsAfter;   // %1 the slots read, %2 the count announced
    std::string badSize;     // %1 the member's path; a blank and stopsAfter follow it
    std::string stopsAfter;  // %1 the members before the bad one, %2 the count announced
    std::string member;      // a member's line up to its outcome; %1 its path, %2 its size
    std::string written;     // the outcome of a member written; %1 the bytes written
    std::string cannotOpen;  // the outcome of a member that gets no file; %1 its path
    std::string cannotWrite; // the outcome of a member whose writing failed; %1 its path
};

// Which string-table text each of the texts is.
struct UnpackLineTextId {
    std::string UnpackLineTexts::*text;
    unsigned id;
};
const UnpackLineTextId* UnpackLineTextIds(std::size_t* count);

// The texts, each as `load(id)` gives it: a module's resources, a translation table, the
// built-in table.
template <typename Load>
UnpackLineTexts LoadUnpackLineTexts(Load load)
{
    UnpackLineTexts texts;
    std::size_t count = 0;
    const UnpackLineTextId* ids = UnpackLineTextIds(&count);
    for (std::size_t i = 0; i < count; ++i) {
        texts.*ids[i].text = load(ids[i].id);
    }
    return texts;
}

// The English texts of the string table compiled into the program (the pack tool, the
// benchmark and the tests; the DLL loads the same texts from its resources).
UnpackLineTexts BuiltInUnpackLineTexts();

struct UnpackLineForm {
    bool blankBeforeOutcome = true; // "(N bytes) OK" rather than "(N bytes)OK"
    bool backslashes = false;       // every '/' of a shown path as '\'
};

// The plain exports print what they always printed: Unpack a blank before a member's
// outcome, UnpackMultipaths none, each path as it was built. The extended calls (and so the
// plugin) print one form with one prefix or two: the blank, and paths with the one separator
// that Windows shows, whatever a member's name uses.
UnpackLineForm UnpackLineFormOf(bool twoPrefixes, bool extended);

// Builds each line, "\n" included (a member's line in two parts: its start before the
// bytes are copied, its outcome once they are). Paths come in the text of the lines.
class CUnpackLines {
public:
    CUnpackLines(const UnpackLineTexts& texts, UnpackLineForm form) : m_texts(texts), m_form(form) {}

    std::string Preparing(std::int32_t count) const;
    std::string NoCount() const;
    std::string EndsAfter(std::int32_t read, std::int32_t count) const;
    std::string BadSize(const std::string& path, std::int32_t before, std::int32_t count) const;
    std::string MemberStart(const std::string& path, std::int32_t size) const;
    std::string Written(std::int32_t bytes) const;
    std::string CannotOpen(const std::string& path) const;
    std::string CannotWrite(const std::string& path) const;

private:
    std::string Shown(const std::string& path) const;

    const UnpackLineTexts& m_texts;
    UnpackLineForm m_form;
};

#endif
