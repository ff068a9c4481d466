#include "VoiceAssistant.h"

#include "foundation/Preferences.h"

namespace {
VoiceAssistant *g_shared = nullptr;
}

namespace {
const QString kHoldKey = QStringLiteral("assistant.holdKey");
const QString kLowersOtherMedia = QStringLiteral("assistant.lowersOtherMedia");
} // namespace

VoiceAssistant::VoiceAssistant(QObject *parent) : QObject(parent)
{
    Preferences *prefs = Preferences::standard();
    m_holdKey = holdKeyFromRaw(prefs->stringValue(kHoldKey));
    m_lowersOtherMedia = prefs->boolValue(kLowersOtherMedia, true);
}

QList<VoiceAssistant::HoldKey> VoiceAssistant::allHoldKeys()
{
    return {HoldKey::leftOption, HoldKey::rightOption, HoldKey::leftControl, HoldKey::rightCommand, HoldKey::fn, HoldKey::off};
}

QString VoiceAssistant::rawValue(HoldKey key)
{
    switch (key) {
    case HoldKey::leftOption: return QStringLiteral("Left Option");
    case HoldKey::rightOption: return QStringLiteral("Right Option");
    case HoldKey::leftControl: return QStringLiteral("Left Control");
    case HoldKey::rightCommand: return QStringLiteral("Right Command");
    case HoldKey::fn: return QStringLiteral("fn");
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
    return HoldKey::leftOption;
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
    Preferences::standard()->setValue(kHoldKey, rawValue(key));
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
    Preferences::standard()->setValue(kLowersOtherMedia, on);
    emit lowersOtherMediaChanged();
}

VoiceAssistant::~VoiceAssistant()
{
    if (g_shared == this)
        g_shared = nullptr;
}

VoiceAssistant *VoiceAssistant::shared()
{
    if (!g_shared)
        g_shared = new VoiceAssistant();
    return g_shared;
}

void VoiceAssistant::setShared(VoiceAssistant *instance)
{
    g_shared = instance;
}
