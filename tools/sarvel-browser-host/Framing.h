#pragma once

// The native-messaging frame: a 4-byte length in this machine's byte order, then that many bytes
// of UTF-8 JSON. Both directions of the host read frames with a FrameReader; only whole frames
// are ever passed on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace BrowserHost {

// Largest frame the host takes from the browser (passed on to Sarvel) and from Sarvel (passed
// on to the browser).
constexpr std::size_t kToSarvelCap = std::size_t(1) << 20;
constexpr std::size_t kToBrowserCap = std::size_t(64) << 10;

class FrameReader
{
public:
    explicit FrameReader(std::size_t cap) : m_cap(cap) {}

    // Takes the next bytes of the stream and appends every frame they complete to `frames`.
    // False once a header announces a frame of length 0 or above the cap; the reader then stays
    // broken and nothing of that frame (or after it) comes out.
    bool feed(const char *data, std::size_t size, std::vector<std::string> &frames)
    {
        if (m_broken)
            return false;
        m_buffer.append(data, size);
        std::size_t at = 0;
        while (m_buffer.size() - at >= 4) {
            std::uint32_t length = 0;
            std::memcpy(&length, m_buffer.data() + at, 4);
            if (length == 0 || length > m_cap) {
                m_broken = true;
                m_buffer.clear();
                return false;
            }
            if (m_buffer.size() - at - 4 < length)
                break;
            frames.emplace_back(m_buffer, at + 4, length);
            at += 4 + std::size_t(length);
        }
        m_buffer.erase(0, at);
        return true;
    }

    // Some bytes of an unfinished frame are held: the stream ending now cut a frame short.
    bool midFrame() const { return !m_buffer.empty(); }
    bool broken() const { return m_broken; }
    std::size_t cap() const { return m_cap; }

private:
    std::size_t m_cap;
    std::string m_buffer;
    bool m_broken = false;
};

inline std::string encodeFrame(std::string_view payload)
{
    const auto length = std::uint32_t(payload.size());
    std::string out(4, '\0');
    std::memcpy(out.data(), &length, 4);
    out.append(payload);
    return out;
}

} // namespace BrowserHost
