// Walks the table of a pack file and tells what it finds: the count, each member's offset,
// size and name, and every way in which the file is not a well-formed pack (or holds a
// name that extraction refuses). `pack list` prints what it is told; `pack extract` only
// asks whether anything was wrong.
#ifndef INSTALLHELPER_PACK_INSPECT_H
#define INSTALLHELPER_PACK_INSPECT_H

#include <cstdint>
#include <string>

struct PackMemberInfo {
    std::int32_t index = 0;
    std::int64_t offset = 0;  // from the start of the file
    std::int32_t size = 0;
    std::string name;
};

class CPackInspectionSink {
public:
    virtual ~CPackInspectionSink() = default;
    virtual void OnCount(std::int32_t count) = 0;
    virtual void OnMember(const PackMemberInfo& member) = 0;
    virtual void OnProblem(const std::string& text) = 0;
};

// False when the file cannot be opened for reading; otherwise the sink has been told
// everything, problems included.
bool InspectPack(const char* packPath, CPackInspectionSink& sink);

#endif
