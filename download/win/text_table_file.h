// A translation table read from its file, as a text source over the module's string table.
#ifndef INSTALLHELPER_TEXT_TABLE_FILE_H
#define INSTALLHELPER_TEXT_TABLE_FILE_H

#include "text_table.h"

#include <memory>
#include <string>

// The table of the file at `path`, its texts in UTF-8 as every text of the module, over
// `english`, which must outlive it. Null when the file cannot be read or a line of it is
// wrong; errorText (UTF-8) then says which, from `english`.
std::unique_ptr<CTranslatedTextSource> LoadTextTableFile(const std::wstring& path, const CTextSource& english,
                                                         std::string& errorText);

#endif
