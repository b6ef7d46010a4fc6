// Where the fixed texts of the download come from. The DLL loads them from its own string
// resources; portable code and the native tests use the table compiled into the program.
// Every text is UTF-8, whatever its source: the string table, an author's table, or the
// author's title and names. Only the window edge (UTF-16) and the 8-bit calls' edge (the
// ANSI code page) convert.
#ifndef INSTALLHELPER_TEXT_SOURCE_H
#define INSTALLHELPER_TEXT_SOURCE_H

#include <string>

class CTextSource {
public:
    virtual ~CTextSource() = default;

    // The text of a string-table id, exactly as stored, in UTF-8; empty when the table has no
    // such id.
    virtual std::string LoadText(unsigned id) const = 0;
};

#endif
