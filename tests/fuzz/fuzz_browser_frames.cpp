// The browser host's two frame readers (from the browser, capped at 1 MiB; from Sarvel, capped
// at 64 KiB) over any byte stream cut into any reads.
#include "FuzzCommon.h"

#include "Framing.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

namespace {

void check(std::size_t cap, const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    // The first byte picks how the stream is cut into reads; the rest is the stream.
    const unsigned step = 1u + data[0];
    const char *stream = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;

    BrowserHost::FrameReader whole(cap);
    std::vector<std::string> wholeFrames;
    const bool wholeOk = whole.feed(stream, length, wholeFrames);

    BrowserHost::FrameReader pieces(cap);
    std::vector<std::string> pieceFrames;
    bool piecesOk = true;
    for (std::size_t at = 0; at < length; at += step) {
        const bool ok = pieces.feed(stream + at, std::min<std::size_t>(step, length - at), pieceFrames);
        Fuzz::require(piecesOk || !ok, "a broken reader reads again");
        piecesOk = piecesOk && ok;
    }
    Fuzz::require(wholeOk == piecesOk, "the cut of the reads changes whether the stream is good");
    Fuzz::require(wholeFrames == pieceFrames, "the cut of the reads changes the frames");

    // What comes out is whole frames within the cap, in the stream's order, from its start.
    std::string again;
    for (const std::string &frame : wholeFrames) {
        Fuzz::require(!frame.empty() && frame.size() <= cap, "a frame of length 0 or above the cap came out");
        again += BrowserHost::encodeFrame(frame);
    }
    Fuzz::require(again.size() <= length && std::equal(again.begin(), again.end(), stream), "a frame that is not the stream's");
    if (wholeOk)
        Fuzz::require(whole.midFrame() == (again.size() < length), "the bytes held are not those of the next frame");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(BrowserHost::kToSarvelCap, data, size);
    check(BrowserHost::kToBrowserCap, data, size);
    // Small caps reach the over-cap branch with short inputs.
    check(16, data, size);
    return 0;
}
