#pragma once

// The frames between the application and its voice helper, over the helper's standard input and
// output. Both ends are built together and run on one computer, so numbers travel in its own byte
// order. Each frame is a type byte and fixed fields, with a bounded tail:
//
//   application to helper
//     'S' speak:  u64 stream, i32 voice, f32 speed, u32 length, that many bytes of UTF-8 text
//     'C' cancel: u64 stream; that text and every one before it stop
//   helper to application
//     'R' ready:  i32 sample rate, once the model is loaded
//     'A' audio:  u64 stream, u32 count, that many 32-bit float samples (one sentence)
//     'E' end:    u64 stream, u8 1 when any audio was made for the text

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace VoiceFrames {

constexpr char kSpeak = 'S';
constexpr char kCancel = 'C';
constexpr char kReady = 'R';
constexpr char kAudio = 'A';
constexpr char kEnd = 'E';

// A text longer than a reply ever is, and two minutes of audio at 24 kHz for one sentence.
constexpr uint32_t kMaxText = 64 * 1024;
constexpr uint32_t kMaxSamples = 24000 * 120;

struct Frame
{
    char type = 0;
    uint64_t stream = 0;
    int32_t value = 0; // the voice of a speak frame, the sample rate of a ready frame
    float speed = 1.0f;
    bool produced = false;
    std::string text;
    std::vector<float> samples;
};

namespace detail {
template <class T> void put(std::string &out, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

struct Reader
{
    const char *data;
    size_t size;
    size_t at = 0;
    template <class T> bool take(T &value)
    {
        if (size - at < sizeof value)
            return false;
        std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        return true;
    }
    bool bytes(size_t count, const char *&out)
    {
        if (size - at < count)
            return false;
        out = data + at;
        at += count;
        return true;
    }
};
} // namespace detail

inline std::string speak(uint64_t stream, int32_t voice, float speed, const std::string &text)
{
    std::string out(1, kSpeak);
    detail::put(out, stream);
    detail::put(out, voice);
    detail::put(out, speed);
    detail::put(out, uint32_t(text.size()));
    out += text;
    return out;
}

inline std::string cancel(uint64_t stream)
{
    std::string out(1, kCancel);
    detail::put(out, stream);
    return out;
}

inline std::string ready(int32_t sampleRate)
{
    std::string out(1, kReady);
    detail::put(out, sampleRate);
    return out;
}

inline std::string audio(uint64_t stream, const float *samples, uint32_t count)
{
    std::string out(1, kAudio);
    detail::put(out, stream);
    detail::put(out, count);
    out.append(reinterpret_cast<const char *>(samples), size_t(count) * sizeof(float));
    return out;
}

inline std::string end(uint64_t stream, bool produced)
{
    std::string out(1, kEnd);
    detail::put(out, stream);
    detail::put(out, uint8_t(produced ? 1 : 0));
    return out;
}

// Reads the frame at the start of `data`: the number of bytes it took, 0 while it is incomplete,
// -1 when the bytes are no frame (an unknown type, a length over its bound).
inline long parse(const char *data, size_t size, Frame &frame)
{
    detail::Reader r{data, size};
    if (!r.take(frame.type))
        return 0;
    switch (frame.type) {
    case kSpeak: {
        uint32_t length = 0;
        if (!r.take(frame.stream) || !r.take(frame.value) || !r.take(frame.speed) || !r.take(length))
            return 0;
        if (length > kMaxText)
            return -1;
        const char *text = nullptr;
        if (!r.bytes(length, text))
            return 0;
        frame.text.assign(text, length);
        break;
    }
    case kCancel:
        if (!r.take(frame.stream))
            return 0;
        break;
    case kReady:
        if (!r.take(frame.value))
            return 0;
        break;
    case kAudio: {
        uint32_t count = 0;
        if (!r.take(frame.stream) || !r.take(count))
            return 0;
        if (count > kMaxSamples)
            return -1;
        const char *bytes = nullptr;
        if (!r.bytes(size_t(count) * sizeof(float), bytes))
            return 0;
        frame.samples.resize(count);
        // An empty block has no storage to copy into.
        if (count > 0)
            std::memcpy(frame.samples.data(), bytes, size_t(count) * sizeof(float));
        break;
    }
    case kEnd: {
        uint8_t produced = 0;
        if (!r.take(frame.stream) || !r.take(produced))
            return 0;
        if (produced > 1)
            return -1;
        frame.produced = produced == 1;
        break;
    }
    default:
        return -1;
    }
    return long(r.at);
}

} // namespace VoiceFrames
