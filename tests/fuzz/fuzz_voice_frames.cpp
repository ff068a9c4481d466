// The voice helper's frames (both ways) over any bytes: a frame is taken only whole, within its
// bounds, and is the bytes it was read from.
#include "FuzzCommon.h"

#include "VoiceFrames.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

namespace {

// The frame written again from what was read of it.
std::string encode(const VoiceFrames::Frame &f)
{
    switch (f.type) {
    case VoiceFrames::kSpeak:
        return VoiceFrames::speak(f.stream, f.value, f.speed, f.text);
    case VoiceFrames::kCancel:
        return VoiceFrames::cancel(f.stream);
    case VoiceFrames::kReady:
        return VoiceFrames::ready(f.value);
    case VoiceFrames::kAudio:
        return VoiceFrames::audio(f.stream, f.samples.data(), uint32_t(f.samples.size()));
    case VoiceFrames::kEnd:
        return VoiceFrames::end(f.stream, f.produced);
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t at = 0;
    while (at < size) {
        VoiceFrames::Frame frame;
        const long used = VoiceFrames::parse(bytes + at, size - at, frame);
        if (used <= 0)
            break;
        Fuzz::require(size_t(used) <= size - at, "a frame longer than the bytes");
        Fuzz::require(frame.text.size() <= VoiceFrames::kMaxText && frame.samples.size() <= VoiceFrames::kMaxSamples,
                      "a frame over its bounds");
        const std::string again = encode(frame);
        Fuzz::require(again.size() == size_t(used) && again.compare(0, again.size(), bytes + at, size_t(used)) == 0,
                      "a frame that is not the bytes it was read from");
        // Any shorter part of a whole frame is not yet a frame.
        VoiceFrames::Frame part;
        Fuzz::require(VoiceFrames::parse(bytes + at, size_t(used) - 1, part) == 0, "a part of a frame read as one");
        at += size_t(used);
    }
    return 0;
}
