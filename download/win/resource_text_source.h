// The download's fixed texts, loaded from the string table of a module's resources.
#ifndef INSTALLHELPER_RESOURCE_TEXT_SOURCE_H
#define INSTALLHELPER_RESOURCE_TEXT_SOURCE_H

#include "text_source.h"

#include <windows.h>

class CResourceTextSource : public CTextSource {
public:
    explicit CResourceTextSource(HINSTANCE instance) : m_instance(instance) {}
    std::string LoadText(unsigned id) const override;

private:
    HINSTANCE m_instance;
};

#endif
