// A text source over the string table compiled into the program, for builds without
// resources (the native tests and tools).
#ifndef INSTALLHELPER_BUILTIN_TEXT_SOURCE_H
#define INSTALLHELPER_BUILTIN_TEXT_SOURCE_H

#include "text_source.h"

class CBuiltInTextSource : public CTextSource {
public:
    std::string LoadText(unsigned id) const override;
};

#endif
