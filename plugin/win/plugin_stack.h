// The installer's stack in the plugin build's character set (TCHAR: UTF-16 in the
// x86-unicode build, the ANSI code page in the x86-ansi build), and its texts in the forms
// the calls take. NSIS's plugin interface (pluginapi) owns the stack.
#ifndef INSTALLHELPER_PLUGIN_STACK_H
#define INSTALLHELPER_PLUGIN_STACK_H

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

using PluginText = std::basic_string<TCHAR>;

// The texts of the items from the top down to the first for which `isLast` is true, that one
// included, or of every item when none is; top first, as UTF-16.
std::vector<std::wstring> PeekStackWords(bool (*isLast)(const std::wstring& text));
// Pops `count` items, top first; stops early at the stack's end.
std::vector<PluginText> PopStackTexts(std::size_t count);
// Pushes one text, given in UTF-8; in the ANSI build a character the code page lacks
// becomes '?'.
void PushStackText(const std::string& text);

// The text as UTF-16.
std::wstring WideOf(const PluginText& text);
// A local path as the calls take it, in UTF-16: in the ANSI build read in the file
// functions' code page, so it opens the file the installer means.
std::wstring FilePathOf(const PluginText& text);
// The code page of Unpack's lines: the ANSI code page in the Unicode build, the file
// functions' one in the ANSI build, as the exports of each family print them.
UINT LineCodePage();
// The URL in the 8-bit form a request carries; false when it has none (a host name that is
// no international domain name).
bool RequestUrlOf(const PluginText& text, std::string& url);

#endif
