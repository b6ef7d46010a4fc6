#include "plugin_stack.h"

#include "text_encoding.h"
#include "wide_url.h"

#include <nsis/pluginapi.h>

std::vector<std::wstring> PeekStackWords(bool (*isLast)(const std::wstring& text))
{
    std::vector<std::wstring> words;
    for (const stack_t* item = g_stacktop != nullptr ? *g_stacktop : nullptr; item != nullptr; item = item->next) {
        words.push_back(WideOf(item->text));
        if (isLast(words.back())) {
            break;
        }
    }
    return words;
}

std::vector<PluginText> PopStackTexts(std::size_t count)
{
    std::vector<PluginText> texts;
    std::vector<TCHAR> buffer(g_stringsize + 1);
    // popstringn returns 0 for each item it pops, so an empty stack ends the loop early.
    while (texts.size() < count && popstringn(buffer.data(), static_cast<int>(buffer.size())) == 0) {
        texts.emplace_back(buffer.data());
    }
    return texts;
}

#ifdef UNICODE

void PushStackText(const std::string& text)
{
    pushstring(WideFromUtf8(text).c_str());
}

std::wstring WideOf(const PluginText& text)
{
    return text;
}

UINT LineCodePage()
{
    return CP_ACP;
}

std::wstring FilePathOf(const PluginText& text)
{
    return text;
}

bool RequestUrlOf(const PluginText& text, std::string& url)
{
    return WideUrlToAscii(text, url);
}

#else

void PushStackText(const std::string& text)
{
    pushstring(TextFromWide(WideFromUtf8(text), CP_ACP).c_str());
}

std::wstring WideOf(const PluginText& text)
{
    return WideFromText(text, CP_ACP);
}

UINT LineCodePage()
{
    return FileApiCodePage();
}

std::wstring FilePathOf(const PluginText& text)
{
    // The path means what it would mean to CreateFileA.
    return WideFromText(text, FileApiCodePage());
}

bool RequestUrlOf(const PluginText& text, std::string& url)
{
    url = text;
    return true;
}

#endif
