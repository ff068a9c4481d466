#include "ElevenLabsVoice.h"
#include "platform/Installed.h"

#include "account/CurrentAccount.h"
#include "account/KeychainStore.h"
#include "foundation/Graphemes.h"
#include "foundation/Preferences.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

const QString ElevenLabsVoice::kService = QStringLiteral("com.sarvel.SarvelMeboApp.elevenlabs");

namespace {
ElevenLabsVoice *g_shared = nullptr;
const QString kNamesKey = QStringLiteral("assistant.elevenLabsVoiceNames");
const QString kVoiceKey = QStringLiteral("assistant.elevenLabsVoice");
// One voice's description, with room to spare.
constexpr qint64 kMaxVoiceBytes = 1024 * 1024;
// One sentence group of at most 1000 characters as 24 kHz 16-bit sound: under two minutes.
constexpr qint64 kMaxClipBytes = 8 * 1024 * 1024;
} // namespace

QUrl ElevenLabsVoice::apiBase()
{
    return Endpoints::secureBase(QStringLiteral("elevenlabs"), QStringLiteral("https://api.elevenlabs.io"));
}

QString ElevenLabsVoice::description(VoiceError error, const QString &fallbackVoice)
{
    switch (error) {
    case VoiceError::badKey:
        return QStringLiteral("That doesn't look like an ElevenLabs API key.");
    case VoiceError::rejectedKey:
        return QStringLiteral("ElevenLabs didn't accept that key. Check it in your ElevenLabs profile and try again.");
    case VoiceError::unavailable:
        return QStringLiteral("Couldn't reach ElevenLabs right now. ") + fallbackVoice.left(1).toUpper() + fallbackVoice.mid(1) +
            QStringLiteral(" will speak until it's back.");
    case VoiceError::keyringWrite:
        return QStringLiteral("Couldn't save the key in this computer's keyring. Try again.");
    }
    return {};
}

const QStringList &ElevenLabsVoice::cloneIDs()
{
    static const QStringList ids{QStringLiteral("21m00Tcm4TlvDq8ikWAM"), QStringLiteral("AZnzlk1XvdvUeBnXmlld"),
                                 QStringLiteral("EXAVITQu4vr4xnSDxMaL"), QStringLiteral("ErXwobaYiN019PkySvjV")};
    return ids;
}

QStringList ElevenLabsVoice::labels(const QStringList &ids, const QHash<QString, QString> &names)
{
    QStringList out{QStringLiteral("Sarvel")};
    for (int i = 0; i < ids.size(); ++i) {
        const auto it = names.constFind(ids.at(i));
        QString label = it != names.constEnd() ? Graphemes::left(*it, 24) : QStringLiteral("Voice %1").arg(i + 1);
        if (out.contains(label)) {
            int n = 2;
            while (out.contains(label + QStringLiteral(" %1").arg(n)))
                ++n;
            label += QStringLiteral(" %1").arg(n);
        }
        out.append(label);
    }
    return out;
}

ElevenLabsVoice::ElevenLabsVoice(Preferences *prefs, WebScheduler *scheduler, KeychainStore &keychain,
                                 const CurrentAccount *account, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_keychain(&keychain), m_account(account), m_scheduler(scheduler)
{
    Q_ASSERT(prefs && scheduler && account);
    const QVariantMap stored = m_prefs->value(kNamesKey).toMap();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            m_names.insert(it.key(), it.value().toString());
    }
}

ElevenLabsVoice::~ElevenLabsVoice()
{
    if (g_shared == this)
        g_shared = nullptr;
}

ElevenLabsVoice *ElevenLabsVoice::shared()
{
    return installedInstance(g_shared, "ElevenLabsVoice");
}

void ElevenLabsVoice::setShared(ElevenLabsVoice *instance)
{
    g_shared = instance;
}

void ElevenLabsVoice::setHasKey(bool value)
{
    if (m_hasKey == value)
        return;
    m_hasKey = value;
    emit hasKeyChanged();
}

void ElevenLabsVoice::setSelectedID(const std::optional<QString> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    const QString key = kVoiceKey + m_account->suffix();
    if (id)
        m_prefs->setValue(key, *id);
    else
        m_prefs->remove(key);
    emit selectedIDChanged();
    emit labelsChanged();
}

QString ElevenLabsVoice::selectedName() const
{
    const QStringList items = currentLabels();
    const qsizetype index = m_selectedID ? cloneIDs().indexOf(*m_selectedID) : -1;
    return index >= 0 ? items.at(index + 1) : items.first();
}

void ElevenLabsVoice::select(const QString &name)
{
    const qsizetype index = currentLabels().indexOf(name);
    if (index < 0)
        return;
    setSelectedID(index == 0 ? std::nullopt : std::optional<QString>(cloneIDs().at(index - 1)));
}

void ElevenLabsVoice::activateAccount()
{
    const QString stored = m_prefs->stringValue(kVoiceKey + m_account->suffix());
    if (cloneIDs().contains(stored)) {
        setSelectedID(stored);
    } else {
        m_selectedID = QString(); // makes the write below happen
        setSelectedID(std::nullopt);
    }
    const QString account = keyAccount();
    QPointer<ElevenLabsVoice> self(this);
    m_keychain->readAsync(kService, account, this, [self](const SecretStore::ReadResult &r) {
        if (self)
            self->setHasKey(r.status == SecretStore::Status::Ok);
    });
}

void ElevenLabsVoice::saveKey(const QString &key, std::function<void(const SaveResult &)> done)
{
    const QString trimmed = key.trimmed();
    bool plain = trimmed.size() >= 20 && trimmed.size() <= 200;
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7f || c.isSpace())
            plain = false;
    }
    if (!plain) {
        QMetaObject::invokeMethod(
            this, [done] { done(VoiceError::badKey); }, Qt::QueuedConnection);
        return;
    }
    lookUp(trimmed, 0, {}, std::move(done));
}

void ElevenLabsVoice::lookUp(const QString &key, int index, QHash<QString, QString> found,
                             std::function<void(const SaveResult &)> done)
{
    if (index == cloneIDs().size()) {
        const QString account = keyAccount();
        QPointer<ElevenLabsVoice> self(this);
        m_keychain->setAsync(key, kService, account, this, [self, found, done](bool stored) {
            if (!self)
                return;
            // A key the keyring refused is not kept, so nothing may say it is.
            if (!stored)
                return done(VoiceError::keyringWrite);
            self->setHasKey(true);
            for (auto it = found.begin(); it != found.end(); ++it)
                self->m_names.insert(it.key(), it.value());
            QVariantMap all;
            for (auto it = self->m_names.begin(); it != self->m_names.end(); ++it)
                all.insert(it.key(), it.value());
            self->m_prefs->setValue(kNamesKey, all);
            emit self->labelsChanged();
            done(int(found.size()));
        });
        return;
    }
    QUrl url = apiBase();
    url.setPath(QStringLiteral("/v1/voices/") + cloneIDs().at(index));
    QNetworkRequest request(url);
    request.setRawHeader("xi-api-key", key.toUtf8());
    // The key goes to the ElevenLabs host only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    HttpClient::send("GET", request, {}, 15.0, kMaxVoiceBytes, m_scheduler, this, [this, key, index, found, done](const HttpResult &r) mutable {
        const int s = r.answered() ? r.status : 0;
        if (s == 200) {
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            const QJsonValue name = doc.object().value(QStringLiteral("name"));
            if (doc.isObject() && name.isString())
                found.insert(cloneIDs().at(index), name.toString().trimmed());
        } else if (s == 401) {
            return done(VoiceError::rejectedKey);
        } else if (s != 400 && s != 403 && s != 404 && s != 422) {
            return done(VoiceError::unavailable);
        }
        lookUp(key, index + 1, found, done);
    });
}

QString ElevenLabsVoice::keyAccount() const
{
    return QStringLiteral("apiKey") + m_account->suffix();
}

void ElevenLabsVoice::removeKey()
{
    m_keychain->removeAsync(kService, keyAccount(), this);
    setHasKey(false);
}

// --- Speech

std::optional<SpeechAudio> ElevenLabsVoice::buffer(const QByteArray &pcm16)
{
    const qsizetype frames = pcm16.size() / 2;
    if (frames < 1)
        return std::nullopt;
    SpeechAudio out(frames);
    const auto *bytes = reinterpret_cast<const uchar *>(pcm16.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        const auto sample = qint16(quint16(bytes[2 * i]) | quint16(bytes[2 * i + 1]) << 8);
        out[i] = float(sample) * (1.0f / 32768.0f);
    }
    return out;
}

void ElevenLabsVoice::speech(const QString &text, const QString &voiceID, QObject *context,
                             std::function<void(const std::optional<SpeechAudio> &)> done)
{
    QPointer<QObject> guard(context);
    WebScheduler *scheduler = m_scheduler;
    m_keychain->readAsync(kService, keyAccount(), context, [guard, scheduler, text, voiceID, done](const SecretStore::ReadResult &key) {
        if (!guard)
            return;
        if (key.status != SecretStore::Status::Ok || key.value.isEmpty())
            return done(std::nullopt);
        QUrl url = apiBase();
        url.setPath(QStringLiteral("/v1/text-to-speech/") + voiceID);
        url.setQuery(QStringLiteral("output_format=pcm_24000"));
        QNetworkRequest request(url);
        request.setRawHeader("xi-api-key", key.value.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        // The key goes to the ElevenLabs host only.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const QJsonObject body{{QStringLiteral("text"), Graphemes::left(text, 1000)},
                               {QStringLiteral("model_id"), QStringLiteral("eleven_flash_v2_5")}};
        QNetworkReply *reply = HttpClient::send("POST", request, QJsonDocument(body).toJson(QJsonDocument::Compact), 20.0,
                                                kMaxClipBytes, scheduler, guard, [done](const HttpResult &r) {
                                                    if (r.status != 200 || !r.answered())
                                                        return done(std::nullopt);
                                                    done(buffer(r.body));
                                                });
        // The one who asked is gone: the request ends with it.
        QObject::connect(guard.data(), &QObject::destroyed, reply, &QNetworkReply::abort);
    });
}
