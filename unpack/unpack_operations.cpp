#include "unpack_operations.h"

#include "unpack_core.h"

int UnpackToPrefix(const char* packPath, const char* destPrefix, CUnpackFiles& files, std::FILE* lines)
{
    UnpackSettings settings;
    settings.firstPrefix = destPrefix;
    settings.otherPrefix = destPrefix;
    settings.blankBeforeOutcome = true;
    return RunUnpack(packPath, settings, files, lines).opened ? 1 : 0;
}

int UnpackToTwoPrefixes(const char* packPath, const char* firstPrefix, const char* otherPrefix,
                        CUnpackFiles& files, std::FILE* lines, CCannotWriteNotifier& notifier)
{
    UnpackSettings settings;
    settings.firstPrefix = firstPrefix;
    settings.otherPrefix = otherPrefix;
    settings.blankBeforeOutcome = false;
    settings.notifier = &notifier;
    return RunUnpack(packPath, settings, files, lines).opened ? 1 : 0;
}
