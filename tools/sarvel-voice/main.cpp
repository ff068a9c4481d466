// The on-device voice's helper: loads one Kokoro model with the offline speech library and turns
// the texts it is sent into audio, sentence by sentence (VoiceFrames.h). It runs apart from the
// application because the library ends its process on a model it cannot read, and so that the
// application never maps the library or its ONNX runtime. It ends as soon as its standard input
// closes, whatever it is doing (loading the model, speaking): the application quit, crashed, or
// started afresh, and nothing else holds that pipe, so the helper never outlives it.
//
//   sarvel-voice LIBRARY MODEL_FOLDER
//
// LIBRARY is the library's C interface (libsherpa-onnx-c-api.so), its ONNX runtime beside it;
// MODEL_FOLDER holds the network, voices.bin, tokens.txt and espeak-ng-data.

#include "VoiceFrames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The parts of the library's documented C interface the voice uses. The library reads its
// configuration at its own layout: the members up to the Kokoro model's are declared here as
// documented, and they start a zeroed block far larger than the whole configuration, so every
// member a version adds after them reads as zero, which the library takes as its default.
struct VitsConfig
{
    const char *model, *lexicon, *tokens, *dataDir;
    float noiseScale, noiseScaleW, lengthScale;
    const char *dictDir;
};
struct MatchaConfig
{
    const char *acousticModel, *vocoder, *lexicon, *tokens, *dataDir;
    float noiseScale, lengthScale;
    const char *dictDir;
};
struct KokoroConfig
{
    const char *model, *voices, *tokens, *dataDir;
    float lengthScale;
    const char *dictDir, *lexicon, *lang;
};
struct ModelConfig
{
    VitsConfig vits;
    int32_t numThreads;
    int32_t debug;
    const char *provider;
    MatchaConfig matcha;
    KokoroConfig kokoro;
};
constexpr size_t kConfigBlock = 16 * 1024;
static_assert(sizeof(ModelConfig) < kConfigBlock / 8);

struct GeneratedAudio
{
    const float *samples;
    int32_t n;
    int32_t sampleRate;
};
struct OfflineTts;
// Called with each sentence's samples; returning 0 stops the generation.
using AudioCallback = int32_t (*)(const float *samples, int32_t n, void *arg);

struct Sherpa
{
    const OfflineTts *(*create)(const void *config) = nullptr;
    void (*destroy)(const OfflineTts *tts) = nullptr;
    int32_t (*sampleRate)(const OfflineTts *tts) = nullptr;
    const GeneratedAudio *(*generate)(const OfflineTts *tts, const char *text, int32_t sid, float speed,
                                      AudioCallback callback, void *arg) = nullptr;
    void (*destroyAudio)(const GeneratedAudio *audio) = nullptr;
};

bool bindLibrary(const char *path, Sherpa &s)
{
    void *handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "sarvel-voice: %s\n", ::dlerror());
        return false;
    }
    bool ok = true;
    const auto bind = [handle, &ok](auto &entry, const char *name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(handle, name));
        ok = ok && entry;
    };
    bind(s.create, "SherpaOnnxCreateOfflineTts");
    bind(s.destroy, "SherpaOnnxDestroyOfflineTts");
    bind(s.sampleRate, "SherpaOnnxOfflineTtsSampleRate");
    bind(s.generate, "SherpaOnnxOfflineTtsGenerateWithCallbackWithArg");
    bind(s.destroyAudio, "SherpaOnnxDestroyOfflineTtsGeneratedAudio");
    if (!ok)
        std::fprintf(stderr, "sarvel-voice: %s lacks the text-to-speech interface\n", path);
    return ok;
}

bool isFile(const std::string &path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Writes a whole frame to standard output; false once the application is gone.
bool send(const std::string &frame)
{
    size_t at = 0;
    while (at < frame.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, frame.data() + at, frame.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += size_t(n);
    }
    return true;
}

// What the application asked for, filled by the reading thread.
struct Requests
{
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<VoiceFrames::Frame> texts;
    std::atomic<uint64_t> cancelledUpTo{0};

    bool cancelled(uint64_t stream) const { return stream <= cancelledUpTo.load(); }
};

// Takes the frames at the start of `buffer`; false when they are not the application speaking.
bool takeFrames(std::string &buffer, Requests &requests)
{
    for (;;) {
        VoiceFrames::Frame frame;
        const long used = VoiceFrames::parse(buffer.data(), buffer.size(), frame);
        if (used == 0)
            return true;
        if (used < 0 || (frame.type != VoiceFrames::kSpeak && frame.type != VoiceFrames::kCancel))
            return false;
        buffer.erase(0, size_t(used));
        if (frame.type == VoiceFrames::kCancel) {
            uint64_t seen = requests.cancelledUpTo.load();
            while (frame.stream > seen && !requests.cancelledUpTo.compare_exchange_weak(seen, frame.stream)) {}
        } else {
            const std::lock_guard<std::mutex> locked(requests.lock);
            requests.texts.push_back(std::move(frame));
        }
        requests.arrived.notify_one();
    }
}

// Reads until the input closes or stops making sense, then ends the process at once: a model
// still loading or a text still being made is of no use to anyone any more.
[[noreturn]] void readRequests(Requests &requests)
{
    std::string buffer;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, size_t(n));
        if (!takeFrames(buffer, requests))
            break;
    }
    std::fflush(stderr);
    ::_exit(0);
}

struct Generation
{
    Requests *requests;
    uint64_t stream;
    bool produced = false;
    bool sendFailed = false;
};

int32_t sentence(const float *samples, int32_t n, void *arg)
{
    auto *g = static_cast<Generation *>(arg);
    if (g->requests->cancelled(g->stream))
        return 0;
    if (samples && n > 0) {
        g->produced = true;
        for (int32_t at = 0; at < n; at += int32_t(VoiceFrames::kMaxSamples)) {
            const uint32_t count = uint32_t(std::min<int64_t>(n - at, VoiceFrames::kMaxSamples));
            if (!send(VoiceFrames::audio(g->stream, samples + at, count))) {
                g->sendFailed = true;
                return 0;
            }
        }
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sarvel-voice LIBRARY MODEL_FOLDER\n");
        return 2;
    }
    // A closed pipe is an error from write, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Listening from the start: the input closing ends the helper even while the model loads.
    static Requests requests;
    std::thread(readRequests, std::ref(requests)).detach();

    // Past this point the process ends by `leave`: the reading thread may be in a read.
    const auto leave = [](int status) {
        std::fflush(stderr);
        ::_exit(status);
    };
    Sherpa api;
    if (!bindLibrary(argv[1], api))
        leave(3);

    const std::string folder = argv[2];
    const std::string network = isFile(folder + "/model.onnx") ? folder + "/model.onnx" : folder + "/model.int8.onnx";
    const std::string voices = folder + "/voices.bin";
    const std::string tokens = folder + "/tokens.txt";
    const std::string phonemes = folder + "/espeak-ng-data";
    std::vector<unsigned char> block(kConfigBlock, 0);
    auto *config = reinterpret_cast<ModelConfig *>(block.data());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    config->numThreads = int32_t(std::clamp(cores / 2, 1u, 4u));
    config->kokoro.model = network.c_str();
    config->kokoro.voices = voices.c_str();
    config->kokoro.tokens = tokens.c_str();
    config->kokoro.dataDir = phonemes.c_str();
    const OfflineTts *tts = api.create(block.data());
    if (!tts)
        leave(4);
    if (!send(VoiceFrames::ready(api.sampleRate(tts)))) {
        api.destroy(tts);
        leave(0);
    }

    for (;;) {
        VoiceFrames::Frame text;
        {
            std::unique_lock<std::mutex> locked(requests.lock);
            requests.arrived.wait(locked, [&] { return !requests.texts.empty(); });
            text = std::move(requests.texts.front());
            requests.texts.pop_front();
        }
        if (requests.cancelled(text.stream))
            continue;
        Generation g{&requests, text.stream};
        const GeneratedAudio *all = api.generate(tts, text.text.c_str(), std::max<int32_t>(text.value, 0),
                                                 text.speed > 0 ? text.speed : 1.0f, &sentence, &g);
        if (all)
            api.destroyAudio(all);
        if (g.sendFailed || (!requests.cancelled(text.stream) && !send(VoiceFrames::end(text.stream, g.produced))))
            break;
    }
    // The application can no longer be written to.
    api.destroy(tts);
    leave(0);
}
