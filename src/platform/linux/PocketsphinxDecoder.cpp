/*
 * Wraps the pocketsphinx C library, which is opened at run time with the first load, and decodes
 * one utterance at a time. The calls go load(), start(), process() as often as needed, then
 * finish(); unload() may come at any point and closes what is open. m_decoder tells whether a
 * model is loaded and m_inUtterance whether audio is accepted, and calls made out of order return
 * false or an empty string. Built without the library, the same interface stays but nothing ever
 * loads.
 */
#include "PocketsphinxDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <type_traits>

#ifdef SARVEL_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <dlfcn.h>
#endif

namespace {

#ifdef SARVEL_HAVE_POCKETSPHINX
// The library and its numerical dependencies are loaded with the first model, not at start: a
// copy that never listens does not map them.
struct Sphinx
{
    // decltype only takes the type from the header and makes no reference to the function, so the
    // program does not need to be linked against the library.
    decltype(&err_set_logfp) setLogFile = nullptr;
    decltype(&cmd_ln_init) configInit = nullptr;
    decltype(&cmd_ln_free_r) configFree = nullptr;
    decltype(&ps_args) args = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;
};

// The loaded library's entry points; null when it cannot be loaded. Loaded once and kept.
const Sphinx *sphinx()
{
    // The static initializer runs once, even with several threads. A failure is remembered too:
    // after a null result, no later load() tries the library again in this process.
    static const Sphinx *loaded = []() -> const Sphinx * {
        // RTLD_NOW makes unresolved symbols fail here instead of in the middle of decoding, and
        // RTLD_LOCAL keeps the library's symbols out of later lookups. The handle is not closed
        // after a success, since the stored pointers need the library mapped.
        void *library = ::dlopen(SARVEL_POCKETSPHINX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        // Static, because the returned pointer has to outlive this lambda.
        static Sphinx s;
        bool ok = true;
        const auto bind = [library, &ok](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(library, name));
            // One missing symbol makes the whole table unusable, so callers never have to check
            // single entries.
            ok = ok && entry;
        };
        bind(s.setLogFile, "err_set_logfp");
        bind(s.configInit, "cmd_ln_init");
        bind(s.configFree, "cmd_ln_free_r");
        bind(s.args, "ps_args");
        bind(s.init, "ps_init");
        bind(s.free, "ps_free");
        bind(s.startUtterance, "ps_start_utt");
        bind(s.endUtterance, "ps_end_utt");
        bind(s.processRaw, "ps_process_raw");
        bind(s.hypothesis, "ps_get_hyp");
        return ok ? &s : nullptr;
    }();
    return loaded;
}
#endif

struct ModelFiles
{
    // The acoustic model is a directory; the other two are single files.
    QString acoustic, language, dictionary;
};

ModelFiles filesIn(const QString &modelDir)
{
    // For the folder "/m" this gives "/m/en-us/en-us", "/m/en-us/en-us.lm.bin" and
    // "/m/en-us/cmudict-en-us.dict".
    const QDir dir(modelDir);
    return {dir.filePath(QStringLiteral("en-us/en-us")), dir.filePath(QStringLiteral("en-us/en-us.lm.bin")),
            dir.filePath(QStringLiteral("en-us/cmudict-en-us.dict"))};
}

} // namespace

PocketsphinxDecoder::PocketsphinxDecoder() = default;

PocketsphinxDecoder::~PocketsphinxDecoder()
{
    unload();
}

QString PocketsphinxDecoder::modelDirectory()
{
    const QString overridden = qEnvironmentVariable("SARVEL_POCKETSPHINX_MODELDIR");
    if (!overridden.isEmpty())
        return overridden;
#ifdef SARVEL_POCKETSPHINX_MODELDIR
    return QStringLiteral(SARVEL_POCKETSPHINX_MODELDIR);
#else
    return {};
#endif
}

bool PocketsphinxDecoder::modelPresent(const QString &modelDir)
{
    if (modelDir.isEmpty())
        return false;
    const ModelFiles files = filesIn(modelDir);
    // Checks only that the parts exist with the right kind. Broken content shows up later, when
    // load() fails.
    return QFileInfo(files.acoustic).isDir() && QFileInfo(files.language).isFile() && QFileInfo(files.dictionary).isFile();
}

bool PocketsphinxDecoder::load(const QString &modelDir)
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    // The old model goes first, so a failed load leaves the object unloaded even if it held a
    // working model before.
    unload();
    if (!modelPresent(modelDir))
        return false;
    const Sphinx *ps = sphinx();
    if (!ps)
        return false;
    // The library's own log goes to the standard error stream by default, a line per frame.
    ps->setLogFile(nullptr);
    const ModelFiles files = filesIn(modelDir);
    // Named variables keep the encoded paths alive, since the call below gets bare pointers into
    // them.
    const QByteArray hmm = QFile::encodeName(files.acoustic);
    const QByteArray lm = QFile::encodeName(files.language);
    const QByteArray dict = QFile::encodeName(files.dictionary);
    // TRUE asks for strict parsing, so an unknown option is an error. The options are name and
    // value pairs closed by a null pointer, and the sample rate has to agree with kSampleRate.
    m_config = ps->configInit(nullptr, ps->args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                              dict.constData(), "-samprate", "16000", nullptr);
    if (!m_config)
        return false;
    m_decoder = ps->init(m_config);
    if (!m_decoder) {
        // Freed and cleared together, or the next unload() would free the configuration a second
        // time.
        ps->configFree(m_config);
        m_config = nullptr;
        return false;
    }
    return true;
#else
    Q_UNUSED(modelDir);
    return false;
#endif
}

void PocketsphinxDecoder::unload()
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    // Anything loaded came through the library, so it is there.
    if (m_decoder) {
        // An open utterance is closed before its decoder is freed, and the decoder goes before the
        // configuration it was made from.
        if (m_inUtterance)
            sphinx()->endUtterance(m_decoder);
        sphinx()->free(m_decoder);
    }
    if (m_config)
        sphinx()->configFree(m_config);
#endif
    // Clearing everything makes a repeated unload() do nothing, including the one from the
    // destructor.
    m_decoder = nullptr;
    m_config = nullptr;
    m_inUtterance = false;
}

bool PocketsphinxDecoder::start()
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    if (!m_decoder)
        return false;
    // Starting again in the middle of an utterance drops the old one, and its hypothesis is not
    // returned.
    if (m_inUtterance)
        sphinx()->endUtterance(m_decoder);
    // The library reports success as 0. If it fails, m_inUtterance stays false and process() and
    // finish() return empty strings.
    m_inUtterance = sphinx()->startUtterance(m_decoder) == 0;
    return m_inUtterance;
#else
    return false;
#endif
}

QString PocketsphinxDecoder::process(const qint16 *samples, qsizetype count)
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    if (!m_decoder || !m_inUtterance)
        return {};
    // The two FALSE flags mean that the search runs right away and that this is not the whole
    // utterance, so partial results are possible. With a count of 0 the current hypothesis is
    // returned again.
    if (count > 0)
        sphinx()->processRaw(m_decoder, samples, size_t(count), FALSE, FALSE);
    return hypothesis();
#else
    Q_UNUSED(samples);
    Q_UNUSED(count);
    return {};
#endif
}

QString PocketsphinxDecoder::finish()
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    if (!m_decoder || !m_inUtterance)
        return {};
    sphinx()->endUtterance(m_decoder);
    m_inUtterance = false;
    // Read after the utterance has ended, when the library has settled its final result. A second
    // finish() returns an empty string.
    return hypothesis();
#else
    return {};
#endif
}

QString PocketsphinxDecoder::hypothesis()
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    int32 score = 0;
    // Null means nothing was recognized yet. The text belongs to the library, so it is copied into
    // a QString at once. The score is not used.
    const char *hyp = sphinx()->hypothesis(m_decoder, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
#else
    return {};
#endif
}
