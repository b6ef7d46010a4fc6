#include <cstdio>
#include <string>
class CCannotWriteNotifier { public: virtual ~CCannotWriteNotifier() = default; virtual void NotifyCannotWrite(const std::string& text) = 0; };
int UnpackToPrefix(const char* packPath, const char* destPrefix, std::FILE* lines);
int UnpackToTwoPrefixes(const char* packPath, const char* firstPrefix, const char* otherPrefix, std::FILE* lines, CCannotWriteNotifier& notifier);
