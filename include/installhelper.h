/* installhelper.h: the exports of installhelper.dll (32-bit), for hosts in C or C++.
 *
 * Every export has its plain, undecorated name and the cdecl convention (the caller
 * removes the arguments), takes NUL-terminated strings that it only reads, and answers a
 * 32-bit int. The plain three and the A calls take 8-bit text in the ANSI code page, the
 * W calls UTF-16. A host that loads the DLL by name (LoadLibrary, GetProcAddress) finds a
 * pointer type for each export here: PFN_ and the export's name in capitals. README.md,
 * "Calling the DLL" and "the extended calls", says what each call does. */
#ifndef INSTALLHELPER_H
#define INSTALLHELPER_H

#include <stddef.h> /* wchar_t in C */

/* Built into installhelper.dll, each prototype below is also its export's declaration (the
 * DLL has no other export list); for a host it is a plain prototype. */
#ifdef IH_BUILDING_DLL
#define IH_EXPORT __declspec(dllexport)
#else
#define IH_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The plain exports. */

/* Downloads url into destPath with the download dialog: 0 when the file came completely,
 * 1 for every other end (an error, Cancel, a URL that cannot be downloaded). */
IH_EXPORT int __cdecl GetFileFromURL(const char* url, const char* destPath);
/* Unpacks every member of the pack to destPrefix + its name, a line per member on standard
 * output: 1 when the pack was opened and every slot visited, 0 when it cannot be opened. */
IH_EXPORT int __cdecl Unpack(const char* packPath, const char* destPrefix);
/* As Unpack, the first member to firstPrefix, every other one to otherPrefix; a member
 * that cannot be written also gets a "Setup" box. */
IH_EXPORT int __cdecl UnpackMultipaths(const char* packPath, const char* firstPrefix, const char* otherPrefix);

/* The wide twins, for Unicode hosts: the same calls, results, lines and boxes, with UTF-16
 * strings; a path or URL with an unpaired surrogate is refused (1 or 0, nothing done). */

/* GetFileFromURL with a UTF-16 URL (sent in its ASCII form) and path. */
IH_EXPORT int __cdecl GetFileFromURLW(const wchar_t* url, const wchar_t* destPath);
/* Unpack with UTF-16 paths; the lines on standard output stay in the ANSI code page. */
IH_EXPORT int __cdecl UnpackW(const wchar_t* packPath, const wchar_t* destPrefix);
/* UnpackMultipaths with UTF-16 paths. */
IH_EXPORT int __cdecl UnpackMultipathsW(const wchar_t* packPath, const wchar_t* firstPrefix, const wchar_t* otherPrefix);

/* The extended calls, W for UTF-16 strings and A for 8-bit ones: options in one string
 * ("/silent /retries=3", null or empty for none), and an error text per thread that each
 * extended call replaces (empty after a success). */

/* The download with options: 0 when the file came completely, 1 for every other end. */
IH_EXPORT int __cdecl GetFileFromURLExW(const wchar_t* url, const wchar_t* destPath, const wchar_t* options);
/* GetFileFromURLExW with 8-bit strings; the options are read in the ANSI code page. */
IH_EXPORT int __cdecl GetFileFromURLExA(const char* url, const char* destPath, const char* options);
/* Many downloads, one display: list holds one "URL<TAB>FILE" line per file (LF or CR LF
 * between), options those of GetFileFromURLExW for every file and the queue's own
 * (/parallel=N, /continue, /return=kind, /silent): 0 when every file came completely, 1 for
 * every other end, the error text saying which failed and why. */
IH_EXPORT int __cdecl GetFilesFromURLsExW(const wchar_t* list, const wchar_t* options);
/* The unpack with options (otherPrefix null: one prefix), strict: 1 only when the pack was
 * opened and every member written whole, 0 for anything else. */
IH_EXPORT int __cdecl UnpackExW(const wchar_t* packPath, const wchar_t* firstPrefix, const wchar_t* otherPrefix,
                      const wchar_t* options);
/* UnpackExW with 8-bit strings. */
IH_EXPORT int __cdecl UnpackExA(const char* packPath, const char* firstPrefix, const char* otherPrefix, const char* options);
/* The calling thread's error text, NUL-terminated and cut between two characters to fit
 * size (in characters); answers its full length, so a null buffer and size 0 ask for it. */
IH_EXPORT int __cdecl GetLastErrorTextW(wchar_t* buffer, int size);
/* GetLastErrorTextW's text in the ANSI code page, with '?' for what it cannot hold. */
IH_EXPORT int __cdecl GetLastErrorTextA(char* buffer, int size);

/* The exports' types, for GetProcAddress. */

typedef int(__cdecl* PFN_GETFILEFROMURL)(const char* url, const char* destPath);
typedef int(__cdecl* PFN_UNPACK)(const char* packPath, const char* destPrefix);
typedef int(__cdecl* PFN_UNPACKMULTIPATHS)(const char* packPath, const char* firstPrefix, const char* otherPrefix);
typedef int(__cdecl* PFN_GETFILEFROMURLW)(const wchar_t* url, const wchar_t* destPath);
typedef int(__cdecl* PFN_UNPACKW)(const wchar_t* packPath, const wchar_t* destPrefix);
typedef int(__cdecl* PFN_UNPACKMULTIPATHSW)(const wchar_t* packPath, const wchar_t* firstPrefix,
                                            const wchar_t* otherPrefix);
typedef int(__cdecl* PFN_GETFILEFROMURLEXW)(const wchar_t* url, const wchar_t* destPath, const wchar_t* options);
typedef int(__cdecl* PFN_GETFILEFROMURLEXA)(const char* url, const char* destPath, const char* options);
typedef int(__cdecl* PFN_GETFILESFROMURLSEXW)(const wchar_t* list, const wchar_t* options);
typedef int(__cdecl* PFN_UNPACKEXW)(const wchar_t* packPath, const wchar_t* firstPrefix, const wchar_t* otherPrefix,
                                    const wchar_t* options);
typedef int(__cdecl* PFN_UNPACKEXA)(const char* packPath, const char* firstPrefix, const char* otherPrefix,
                                    const char* options);
typedef int(__cdecl* PFN_GETLASTERRORTEXTW)(wchar_t* buffer, int size);
typedef int(__cdecl* PFN_GETLASTERRORTEXTA)(char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif
