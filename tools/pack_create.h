// `pack create`: writes a well-formed pack of the given files, or nothing at all.
#ifndef INSTALLHELPER_PACK_CREATE_H
#define INSTALLHELPER_PACK_CREATE_H

#include <cstdio>
#include <string>
#include <vector>

struct PackCreateRequest {
    std::string outputPath;
    std::string baseDir;             // -C DIR: member files are read from here; empty for none
    std::vector<std::string> names;  // member names as given, stored as they are
    unsigned codePage = 0;           // --code-page N: stores names with bytes of 0x80 and above
                                     // in this Windows code page; 0 refuses such names
    bool showProgress = false;       // a progress line on `err` while member data is copied
};

// 0 when the pack was written; 1 when a member was refused or a read or write failed, with
// one message per problem on `err` and no output file left behind.
int CreatePack(const PackCreateRequest& request, std::FILE* err);

#endif
