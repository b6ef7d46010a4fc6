// The plain unpack's settings with the English texts of the string table compiled into the
// program: for the pack tool, the benchmark, the fuzzer and the native tests. Apart from
// the core, so that the DLL, which loads the same texts from its resources, links neither
// this file nor the compiled table.
#include "builtin_strings.h"
#include "unpack_core.h"
#include "unpack_lines.h"

UnpackLineTexts BuiltInUnpackLineTexts()
{
    return LoadUnpackLineTexts([](unsigned id) {
        const char* text = FindBuiltInString(id);
        return std::string(text != nullptr ? text : "");
    });
}

UnpackSettings MakeUnpackSettings(const PathText& firstPrefix, const PathText* otherPrefix,
                                  CCannotWriteNotifier* notifier)
{
    UnpackSettings settings;
    settings.firstPrefix = firstPrefix;
    settings.otherPrefix = otherPrefix != nullptr ? *otherPrefix : firstPrefix;
    settings.lineTexts = BuiltInUnpackLineTexts();
    settings.lineForm = UnpackLineFormOf(otherPrefix != nullptr, false);
    settings.notifier = notifier;
    return settings;
}
