#pragma once

#include "platform/VoiceEngine.h"

#include <QString>

// The on-device neural voice: a Kokoro model (the network, its voices' style vectors, the token
// table and the espeak-ng phoneme data) run by the offline speech library in a helper process
// (sarvel-voice). The library ends its process on a model it cannot read, and its ONNX runtime is
// large: in a helper, a broken model costs one reply in the system voice, and the application
// never maps either. The helper starts when a model is loaded and lives as long as the model.
class KokoroVoiceEngine : public VoiceEngine
{
public:
    // `helper`: the sarvel-voice executable; `library`: the library's C interface
    // (libsherpa-onnx-c-api.so), its ONNX runtime beside it.
    KokoroVoiceEngine(const QString &helper, const QString &library);

    // Where a release ships them: the helper beside the executable, the library in "voice/".
    static QString bundledHelper();
    static QString bundledLibrary();

    // The helper and the library are there; neither is started or opened to tell.
    bool isAvailable() const override;
    // The network ("model.onnx" or "model.int8.onnx"), "voices.bin", "tokens.txt" and the
    // phoneme data for English in "espeak-ng-data".
    bool isModelFolder(const QString &folder) const override;
    // Starts the helper on the model and waits until it has loaded it.
    std::shared_ptr<VoiceModel> create(const QString &folder) const override;

private:
    QString m_helper;
    QString m_library;
};
