/*
 * Looks up each text on request in the given module's resources.
 */
#include "resource_text_source.h"

#include "win_app.h"

std::string CResourceTextSource::LoadText(unsigned id) const
{
    return LoadResourceString(m_instance, id);
}
