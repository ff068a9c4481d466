#include "FeedbackSheetModel.h"

#include "FeedbackManager.h"
#include "account/AccountService.h"
#include "foundation/Preferences.h"
#include "foundation/Graphemes.h"

namespace {
FeedbackSheetModel::Submitter &defaultSubmitter()
{
    static FeedbackSheetModel::Submitter submit;
    return submit;
}
} // namespace

void FeedbackSheetModel::setDefaultSubmitter(Submitter submit)
{
    defaultSubmitter() = std::move(submit);
}

QString FeedbackSheetModel::failureText()
{
    return QStringLiteral("Couldn't send it. Check your connection and try again.");
}

QString FeedbackSheetModel::starLabel(int n)
{
    return n == 1 ? QStringLiteral("1 star") : QStringLiteral("%1 stars").arg(n);
}

FeedbackSheetModel::FeedbackSheetModel(Services services, QObject *parent)
    : QObject(parent),
      m_manager(services.manager),
      m_prefs(services.prefs),
      m_submit(std::move(services.submit)),
      m_auth(services.auth)
{}

FeedbackManager *FeedbackSheetModel::manager() const
{
    return m_manager;
}

void FeedbackSheetModel::setFromSettings(bool value)
{
    if (m_fromSettings == value)
        return;
    m_fromSettings = value;
    emit fromSettingsChanged();
}

QString FeedbackSheetModel::eyebrow() const
{
    return m_fromSettings ? QStringLiteral("Feedback") : QStringLiteral("A week with Sarvel");
}

QString FeedbackSheetModel::firstButtonTitle() const
{
    return m_fromSettings ? QStringLiteral("Cancel") : QStringLiteral("Not now");
}

void FeedbackSheetModel::rate(int n)
{
    if (n < 1 || n > 5 || m_rating == n)
        return;
    m_rating = n;
    emit ratingChanged();
    emit stateChanged();
}

void FeedbackSheetModel::setMessage(const QString &text)
{
    const QString kept = Graphemes::count(text) > kMessageLimit ? Graphemes::left(text, kMessageLimit) : text;
    if (m_message == kept) {
        // The editor still shows the longer text: tell it to take the kept one.
        if (kept != text)
            emit messageChanged();
        return;
    }
    m_message = kept;
    emit messageChanged();
    emit stateChanged();
}

bool FeedbackSheetModel::canSend() const
{
    return !m_sending && (m_rating.has_value() || !m_message.trimmed().isEmpty());
}

QString FeedbackSheetModel::sendTitle() const
{
    return m_sending ? QStringLiteral("Sending") + QChar(0x2026) : QStringLiteral("Send");
}

void FeedbackSheetModel::send()
{
    if (!canSend())
        return;
    m_sending = true;
    m_result.reset();
    emit stateChanged();
    // The send runs to its end even when the sheet closes meanwhile: a success is still recorded.
    QPointer<FeedbackSheetModel> self(this);
    const QString doneKey = m_manager->accountKey(FeedbackManager::doneKey());
    auto finished = [self, prefs = m_prefs, doneKey](bool ok) {
        if (ok && prefs)
            prefs->setValue(doneKey, true);
        if (!self)
            return;
        self->m_sending = false;
        if (ok)
            self->m_sentOK = true;
        else
            self->m_result = failureText();
        emit self->stateChanged();
    };
    const QString text = m_message.trimmed();
    if (m_submit)
        m_submit(m_rating, text, finished);
    else if (defaultSubmitter())
        defaultSubmitter()(m_rating, text, finished);
    else if (m_auth)
        m_auth->submitFeedback(m_rating, text, finished);
}

void FeedbackSheetModel::close()
{
    if (!m_fromSettings && !m_sentOK)
        manager()->later();
    else
        manager()->setIsPresented(false);
    emit closeRequested();
}

void FeedbackSheetModel::dontAskAgain()
{
    manager()->stopAsking();
    emit closeRequested();
}

void FeedbackSheetModel::done()
{
    manager()->setIsPresented(false);
    emit closeRequested();
}
