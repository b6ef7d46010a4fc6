// Who is told about a member that cannot be written: the DLL's UnpackMultipaths shows its
// "Setup" box, the pack tool counts, the tests record.
#ifndef INSTALLHELPER_CANNOT_WRITE_NOTIFIER_H
#define INSTALLHELPER_CANNOT_WRITE_NOTIFIER_H

#include "path_text.h"

// Called once per member that is not written ("Cannot open": its file cannot be created or
// its name is refused; "Cannot write": a write or the final flush failed), with the box text
// ("Cannot write file: %s.  Please quit all applications and rerun this installation.") and
// the path it names, both in the units of the path, for a notifier that words its box in
// texts of its own.
class CCannotWriteNotifier {
public:
    virtual ~CCannotWriteNotifier() = default;
    virtual void NotifyCannotWrite(const PathText& text, const PathText& outputPath) = 0;
};

#endif
