#include "VoiceAssistant.h"

#include "foundation/Preferences.h"

#include <QHash>

namespace {
VoiceAssistant *g_shared = nullptr;
}

namespace {
const QString kHoldKey = QStringLiteral("assistant.holdKey");
const QString kLowersOtherMedia = QStringLiteral("assistant.lowersOtherMedia");
} // namespace

VoiceAssistant::VoiceAssistant(Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    m_holdKey = holdKeyFromRaw(m_prefs->stringValue(kHoldKey));
    m_lowersOtherMedia = m_prefs->boolValue(kLowersOtherMedia, true);
}

QList<VoiceAssistant::HoldKey> VoiceAssistant::allHoldKeys()
{
    return {HoldKey::leftOption, HoldKey::rightOption, HoldKey::leftControl, HoldKey::rightCommand, HoldKey::fn, HoldKey::off};
}

QString VoiceAssistant::rawValue(HoldKey key)
{
    // The keys of a PC keyboard in the places of the original ones: Option is Alt, Command's
    // part is played by Ctrl, and Super sits where fn does.
    switch (key) {
    case HoldKey::leftOption: return QStringLiteral("Left Alt");
    case HoldKey::rightOption: return QStringLiteral("Right Alt");
    case HoldKey::leftControl: return QStringLiteral("Left Ctrl");
    case HoldKey::rightCommand: return QStringLiteral("Right Ctrl");
    case HoldKey::fn: return QStringLiteral("Super");
    case HoldKey::off: return QStringLiteral("Off");
    }
    return {};
}

VoiceAssistant::HoldKey VoiceAssistant::holdKeyFromRaw(const QString &raw)
{
    for (HoldKey k : allHoldKeys()) {
        if (rawValue(k) == raw)
            return k;
    }
    // Names stored by earlier builds keep their key.
    static const QHash<QString, HoldKey> earlier{{QStringLiteral("Left Option"), HoldKey::leftOption},
                                                 {QStringLiteral("Right Option"), HoldKey::rightOption},
                                                 {QStringLiteral("Left Control"), HoldKey::leftControl},
                                                 {QStringLiteral("Right Command"), HoldKey::rightCommand},
                                                 {QStringLiteral("fn"), HoldKey::fn}};
    return earlier.value(raw, HoldKey::leftOption);
}

QStringList VoiceAssistant::holdKeyNames()
{
    QStringList names;
    for (HoldKey k : allHoldKeys())
        names.append(rawValue(k));
    return names;
}

void VoiceAssistant::setHoldKey(HoldKey key)
{
    // Stored on every assignment, so a stored name that named no key is replaced by the pick.
    m_prefs->setValue(kHoldKey, rawValue(key));
    if (m_holdKey == key)
        return;
    m_holdKey = key;
    emit holdKeyChanged();
}

void VoiceAssistant::setLowersOtherMedia(bool on)
{
    if (m_lowersOtherMedia == on)
        return;
    m_lowersOtherMedia = on;
    m_prefs->setValue(kLowersOtherMedia, on);
    emit lowersOtherMediaChanged();
}

VoiceAssistant::~VoiceAssistant()
{
    if (g_shared == this)
        g_shared = nullptr;
}

VoiceAssistant *VoiceAssistant::shared()
{
    Q_ASSERT_X(g_shared, "VoiceAssistant::shared", "the app sets its instance at launch");
    return g_shared;
}

void VoiceAssistant::setShared(VoiceAssistant *instance)
{
    g_shared = instance;
}
