#include "LegalCardModel.h"

#include "account/AccountScope.h"
#include "foundation/LegalMarkdown.h"
#include "signin/LegalReaderModel.h"

QStringList LegalCardModel::privacyLines() const
{
    return {
        QStringLiteral("Sarvel's server holds only your email, name, photo and sign-in settings (in the US)."),
        QStringLiteral("Canvas: your token goes only to your school's Canvas."),
        QStringLiteral(
            "AI: your goal and assignment titles, and your reminders or this week's events when you ask for a digest, go to the AI service you add a key for, only when you use it."),
        QStringLiteral("New passwords: only 5 characters of a scrambled copy are checked against known leaks."),
        QStringLiteral("No ads, analytics or tracking. Nothing is sold."),
    };
}

QVariantList LegalCardModel::documents() const
{
    QVariantList out;
    for (auto c : LegalDocument::allCases())
        out.append(QVariantMap{{QStringLiteral("document"), LegalDocument::rawValue(c)},
                               {QStringLiteral("title"), LegalReaderModel::title(c)}});
    return out;
}

QString LegalCardModel::creditsLine() const
{
    const QString address = AccountScope::supportEmail();
    return LegalMarkdown::inlineRichText(
        QStringLiteral("Created by [%1](mailto:%1). Questions, privacy or security reports go there too.").arg(address));
}

void LegalCardModel::setOpenDocument(const QString &raw)
{
    if (raw == m_openDocument)
        return;
    m_openDocument = raw;
    emit openDocumentChanged();
}
