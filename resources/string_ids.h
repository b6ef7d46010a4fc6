// Symbolic names of the string-table ids, generated from strings.inc.
#ifndef INSTALLHELPER_STRING_IDS_H
#define INSTALLHELPER_STRING_IDS_H

enum StringId : unsigned {
#define IH_STRING(id, symbol, text) symbol = id,
#include "strings.inc"
#undef IH_STRING
};

#endif
