// Where the unpack core's output lines go: the DLL's exports write them to the standard
// output, a front end with a window of its own may show each line there, the tests keep
// them in a buffer.
#ifndef INSTALLHELPER_UNPACK_LINE_SINK_H
#define INSTALLHELPER_UNPACK_LINE_SINK_H

#include <cstdio>
#include <string>

class CUnpackLineSink {
public:
    virtual ~CUnpackLineSink() = default;
    // The start of a line whose end is still to come: a member's line is begun before its
    // bytes are copied, so that a console shows which member is being written.
    virtual void BeginLine(const std::string& text) = 0;
    // The rest of the line, "\n" included (the whole line when nothing was begun).
    virtual void EndLine(const std::string& text) = 0;
};

// The lines on a C stdio stream, each flushed once complete, so that a host reading the
// output of a running unpack sees every finished line at once.
class CStdioLineSink : public CUnpackLineSink {
public:
    explicit CStdioLineSink(std::FILE* stream) : m_stream(stream) {}
    void BeginLine(const std::string& text) override { std::fputs(text.c_str(), m_stream); }
    void EndLine(const std::string& text) override
    {
        std::fputs(text.c_str(), m_stream);
        std::fflush(m_stream);
    }

private:
    std::FILE* m_stream;
};

#endif
