// Fills the placeholders of a string-table text.
#ifndef INSTALLHELPER_MESSAGE_FORMAT_H
#define INSTALLHELPER_MESSAGE_FORMAT_H

#include <string>

// Returns pattern with every "%1" replaced by arg1 and every "%2" by arg2. A placeholder is
// a "%" and one digit, so "%12" is arg1 followed by "2". Any other "%" is copied unchanged:
// "%3" to "%9" and "%0" stay as they are, "%%" stays "%%" (its second "%" may still open a
// placeholder: "%%1" gives "%" and arg1), and a "%" at the end stays. The argument texts are
// inserted as they are and never scanned for placeholders themselves, so a server's text
// that holds "%2" cannot pull in the other argument.
std::string FormatMessageText(const std::string& pattern, const std::string& arg1,
                              const std::string& arg2 = std::string());

#endif
