#pragma once

#include <QString>
#include <QtGlobal>

struct ps_decoder_s;
struct cmd_ln_s;

// One pocketsphinx decoder over the US English model: 16 kHz mono 16-bit samples in, the best
// hypothesis so far out. Loading takes a few hundred milliseconds and tens of megabytes, so it
// belongs on a worker thread, and one object is used by one thread at a time. Without
// pocketsphinx in the build, nothing loads.
class PocketsphinxDecoder
{
public:
    static constexpr int kSampleRate = 16000;

    PocketsphinxDecoder();
    ~PocketsphinxDecoder();
    PocketsphinxDecoder(const PocketsphinxDecoder &) = delete;
    PocketsphinxDecoder &operator=(const PocketsphinxDecoder &) = delete;

    // The folder of the model the build was made against (pocketsphinx-en-us); empty without
    // pocketsphinx. SARVEL_POCKETSPHINX_MODELDIR replaces it, for tests.
    static QString modelDirectory();
    // Whether the acoustic model, language model and dictionary are in `modelDir`.
    static bool modelPresent(const QString &modelDir);

    // Loads the model; false when it is missing or broken.
    bool load(const QString &modelDir);
    bool isLoaded() const { return m_decoder != nullptr; }
    // Frees the model; nothing is decoded until the next load.
    void unload();

    // Starts an utterance; false when nothing is loaded.
    bool start();
    // Feeds samples of the utterance and returns the best hypothesis so far (empty while
    // nothing is heard).
    QString process(const qint16 *samples, qsizetype count);
    // Ends the utterance and returns its final hypothesis.
    QString finish();
    bool isInUtterance() const { return m_inUtterance; }

private:
    QString hypothesis();

    ps_decoder_s *m_decoder = nullptr;
    cmd_ln_s *m_config = nullptr;
    bool m_inUtterance = false;
};
