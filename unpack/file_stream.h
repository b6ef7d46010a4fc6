// Owner of one C stdio stream. Closing reports whether everything buffered reached the
// file, which matters for the streams that are written.
#ifndef INSTALLHELPER_FILE_STREAM_H
#define INSTALLHELPER_FILE_STREAM_H

#include <cstdio>
#include <utility>

class CFileStream {
public:
    CFileStream() = default;
    explicit CFileStream(std::FILE* stream) : m_stream(stream) {}
    ~CFileStream() { Close(); }

    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
    CFileStream(CFileStream&& other) noexcept : m_stream(other.release()) {}
    CFileStream& operator=(CFileStream&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    static CFileStream Open(const char* path, const char* mode)
    {
        return CFileStream(std::fopen(path, mode));
    }

    std::FILE* get() const { return m_stream; }
    explicit operator bool() const { return m_stream != nullptr; }

    std::FILE* release() { return std::exchange(m_stream, nullptr); }
    void reset(std::FILE* stream = nullptr) { Close(); m_stream = stream; }

    // Closes the stream; false when the close (and so the last flush) failed.
    bool Close()
    {
        if (m_stream == nullptr) {
            return true;
        }
        return std::fclose(std::exchange(m_stream, nullptr)) == 0;
    }

private:
    std::FILE* m_stream = nullptr;
};

#endif
