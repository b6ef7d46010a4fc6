/*
 * Both operations turn their prefixes into settings for RunUnpack and reduce its report to whether
 * the pack opened, so a run with failed members still returns 1.
 */
#include "unpack_operations.h"

#include "unpack_core.h"

int UnpackToPrefix(const PathText& packPath, const PathText& destPrefix, CUnpackFiles& files,
                   CUnpackLineSink& lines)
{
    // The null second prefix sends every member to destPrefix and keeps the blank before the
    // outcome.
    return RunUnpack(packPath, MakeUnpackSettings(destPrefix, nullptr, nullptr), files, lines).opened ? 1 : 0;
}

int UnpackToTwoPrefixes(const PathText& packPath, const PathText& firstPrefix, const PathText& otherPrefix,
                        CUnpackFiles& files, CUnpackLineSink& lines, CCannotWriteNotifier& notifier)
{
    // Passing otherPrefix, even one equal to firstPrefix, drops that blank.
    return RunUnpack(packPath, MakeUnpackSettings(firstPrefix, &otherPrefix, &notifier), files, lines).opened ? 1
                                                                                                          : 0;
}
