/*
 * Turns the state of two web-drawn controls, a radio picker and a code entry field, into the
 * property maps their pages draw from, and the pages' text messages into signals. A pick or an
 * edit never changes the model's own selection or status: the owner is told, writes the property
 * back, and that write makes the new props. The size reported by the picker's page is the
 * exception and is stored directly.
 */
#include "WebControlModels.h"

#include "session/MeboAppStateManager.h"
#include "web/WebColor.h"
#include "web/WebControls.h"

namespace {
WebRgb toRgb(const QColor &c)
{
    // The colour may be held in another model such as HSV, so it is converted first; the
    // components run from 0 to 1.
    const QColor s = c.toRgb();
    return {s.redF(), s.greenF(), s.blueF()};
}
} // namespace

JellyRadioPickerModel::JellyRadioPickerModel(QObject *parent) : JellyRadioPickerModel(MeboAppStateManager::shared(), parent) {}

JellyRadioPickerModel::JellyRadioPickerModel(MeboAppStateManager *state, QObject *parent)
    : QObject(parent), m_size(JellyRadio::initialWidth, JellyRadio::initialHeight)
{
    setState(state);
}

void JellyRadioPickerModel::setState(MeboAppStateManager *state)
{
    // Without this, a replaced state's tab changes would still refresh the picker.
    disconnect(m_stateConnection);
    m_state = state;
    if (m_state)
        m_stateConnection = connect(m_state, &MeboAppStateManager::selectedTabChanged, this, [this] {
            // A fixed accent tab makes the selected tab irrelevant to the props, so no refresh is
            // sent.
            if (!m_accentTab.isValid() || m_accentTab.isNull())
                emit changed();
        });
    emit changed();
}

void JellyRadioPickerModel::setItems(const QStringList &items)
{
    if (items == m_items)
        return;
    m_items = items;
    emit changed();
}

void JellyRadioPickerModel::setSelection(const QString &value)
{
    if (value == m_selection)
        return;
    m_selection = value;
    emit selectionChanged();
    // The props carry the selection too, and they are announced by this signal.
    emit changed();
}

void JellyRadioPickerModel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit changed();
}

void JellyRadioPickerModel::setAccentTab(const QVariant &tab)
{
    m_accentTab = tab;
    emit changed();
}

QVariantMap JellyRadioPickerModel::props() const
{
    const bool fixedTab = m_accentTab.isValid() && !m_accentTab.isNull();
    // A fixed tab wins, then the state's selected tab; with neither, the colour is looked up for
    // an empty key.
    const QString tab = fixedTab ? m_accentTab.toString() : (m_state ? m_state->selectedTab() : QString());
    return JellyRadio::props(m_items, m_selection, m_label, JellyRadio::activeColor(tab));
}

void JellyRadioPickerModel::receive(const QString &message)
{
    const JellyRadio::Message m = JellyRadio::parse(message);
    switch (m.kind) {
    case JellyRadio::Message::Change:
        // The owner binds `selection`: it is told, and writes the choice back itself.
        emit picked(m.value);
        break;
    case JellyRadio::Message::Size:
        // A first report equal to the initial guess must still signal, because `measured` turns
        // true with it.
        if (m.size != m_size || !m_measured) {
            m_size = m.size;
            m_measured = true;
            emit sizeChanged();
        }
        break;
    case JellyRadio::Message::Ignored:
        break;
    }
}

CodeSlotsFieldModel::CodeSlotsFieldModel(QObject *parent) : QObject(parent)
{}

void CodeSlotsFieldModel::setStatus(const QString &status)
{
    // Normalised before comparing, so an unknown status set while "idle" is stored changes nothing
    // and sends no signal.
    const QString raw = CodeSlots::rawValue(CodeSlots::statusFromRaw(status).value_or(CodeSlots::Status::Idle));
    if (raw == m_status)
        return;
    m_status = raw;
    emit statusChanged();
    emit propsChanged();
}

void CodeSlotsFieldModel::setAccent(const QColor &accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    emit accentChanged();
    emit propsChanged();
}

void CodeSlotsFieldModel::setResetKey(int key)
{
    if (key == m_resetKey)
        return;
    m_resetKey = key;
    emit resetKeyChanged();
    // The key travels to the page inside the props, so a new one has to refresh them.
    emit propsChanged();
}

QVariantMap CodeSlotsFieldModel::props() const
{
    const auto status = CodeSlots::statusFromRaw(m_status).value_or(CodeSlots::Status::Idle);
    return CodeSlots::props(status, WebColor::hexRGB(toRgb(m_accent)), m_resetKey);
}

void CodeSlotsFieldModel::receive(const QString &message)
{
    const CodeSlots::Message m = CodeSlots::parse(message);
    switch (m.kind) {
    case CodeSlots::Message::Complete:
        emit complete(m.code);
        break;
    case CodeSlots::Message::Change:
        // The owner binds `status`: it is asked to return to idle, and only when it is not there.
        if (m_status != QLatin1String("idle"))
            emit resetRequested();
        break;
    case CodeSlots::Message::Ignored:
        break;
    }
}
