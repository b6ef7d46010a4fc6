// The system's millisecond tick counter, for the progress display's refresh decision.
#ifndef INSTALLHELPER_SYSTEM_TICK_SOURCE_H
#define INSTALLHELPER_SYSTEM_TICK_SOURCE_H

#include "progress_display.h"

#include <windows.h>

class CSystemTickSource : public CTickSource {
public:
    std::uint32_t ReadTickCount() override { return ::GetTickCount(); }
};

#endif
