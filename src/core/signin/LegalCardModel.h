#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

// The settings card "Privacy & Legal": what leaves this computer, the five documents, and the
// contact line.
class LegalCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QStringList privacyLines READ privacyLines CONSTANT)
    // One entry per document: {document: raw value, title}.
    Q_PROPERTY(QVariantList documents READ documents CONSTANT)
    Q_PROPERTY(QString creditsLine READ creditsLine CONSTANT)
    Q_PROPERTY(QString openDocument READ openDocument WRITE setOpenDocument NOTIFY openDocumentChanged)

public:
    explicit LegalCardModel(QObject *parent = nullptr) : QObject(parent) {}

    QString title() const { return QStringLiteral("Privacy & Legal"); }
    QString subtitle() const { return QStringLiteral("What Sarvel shares, and the rules for using it."); }
    QStringList privacyLines() const;
    QVariantList documents() const;
    // Rich text: the contact address as a mailto link.
    QString creditsLine() const;
    QString openDocument() const { return m_openDocument; }
    void setOpenDocument(const QString &raw);

signals:
    void openDocumentChanged();

private:
    QString m_openDocument;
};
