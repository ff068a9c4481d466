#include "PocketsphinxDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef SARVEL_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#endif

namespace {

struct ModelFiles
{
    QString acoustic, language, dictionary;
};

ModelFiles filesIn(const QString &modelDir)
{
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
    return QFileInfo(files.acoustic).isDir() && QFileInfo(files.language).isFile()
        && QFileInfo(files.dictionary).isFile();
}

bool PocketsphinxDecoder::load(const QString &modelDir)
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    unload();
    if (!modelPresent(modelDir))
        return false;
    // The library's own log goes to the standard error stream by default, a line per frame.
    err_set_logfp(nullptr);
    const ModelFiles files = filesIn(modelDir);
    const QByteArray hmm = QFile::encodeName(files.acoustic);
    const QByteArray lm = QFile::encodeName(files.language);
    const QByteArray dict = QFile::encodeName(files.dictionary);
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                           dict.constData(), "-samprate", "16000", nullptr);
    if (!m_config)
        return false;
    m_decoder = ps_init(m_config);
    if (!m_decoder) {
        cmd_ln_free_r(m_config);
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
    if (m_decoder) {
        if (m_inUtterance)
            ps_end_utt(m_decoder);
        ps_free(m_decoder);
    }
    if (m_config)
        cmd_ln_free_r(m_config);
#endif
    m_decoder = nullptr;
    m_config = nullptr;
    m_inUtterance = false;
}

bool PocketsphinxDecoder::start()
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    if (!m_decoder)
        return false;
    if (m_inUtterance)
        ps_end_utt(m_decoder);
    m_inUtterance = ps_start_utt(m_decoder) == 0;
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
    if (count > 0)
        ps_process_raw(m_decoder, samples, size_t(count), FALSE, FALSE);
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
    ps_end_utt(m_decoder);
    m_inUtterance = false;
    return hypothesis();
#else
    return {};
#endif
}

QString PocketsphinxDecoder::hypothesis()
{
#ifdef SARVEL_HAVE_POCKETSPHINX
    int32 score = 0;
    const char *hyp = ps_get_hyp(m_decoder, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
#else
    return {};
#endif
}
