#pragma once

#include "foundation/LegalMarkdown.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QUrl>

// The legal reader: the document on show, its title, notices and blocks (one row per block,
// texts already turned into rich text), the picker, and links between documents.
class LegalReaderModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString title READ title NOTIFY documentChanged)
    Q_PROPERTY(QString pickerSelection READ pickerSelection NOTIFY documentChanged)
    Q_PROPERTY(QStringList pickerLabels READ pickerLabels CONSTANT)
    Q_PROPERTY(bool showsDraftNotice READ showsDraftNotice NOTIFY documentChanged)
    Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY documentChanged)
    Q_PROPERTY(QString draftNotice READ draftNotice CONSTANT)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY documentChanged)

public:
    // What a block is; the kind role carries it as an int.
    enum class BlockKind { Heading, Paragraph, Bullet, Numbered, Quote, Table, Rule };
    Q_ENUM(BlockKind)
    // How a heading shows: hidden (level 1), large (level 2) or small; Plain for other blocks.
    enum class HeadingStyle { Plain, Hidden, Large, Small };
    Q_ENUM(HeadingStyle)

    enum Role {
        KindRole = Qt::UserRole + 1, // BlockKind
        StyleRole, // HeadingStyle
        TextRole, // rich text
        MarkerRole,
        IndentRole,
        HeaderRole, // tables: rich header cells
        RowsRole, // tables: rows of rich cells, each exactly as wide as the header
    };

    static constexpr double kProseLineSpacing = 3;
    static constexpr double kTableColumnSpacing = 14;

    explicit LegalReaderModel(QObject *parent = nullptr);

    // A paragraph, list item or quote as rich text, with the prose's line spacing.
    static QString proseRichText(const QString &text);
    // The width of each table column: as wide as its widest cell when the table fits in
    // `available` (with `spacing` between columns); otherwise the narrow columns keep their
    // width and the wide ones share what is left, their cells wrapping.
    static QList<double> columnWidths(const QList<double> &natural, double available, double spacing);
    Q_INVOKABLE QVariantList tableColumnWidths(const QVariantList &natural, double available) const;

    static QString title(LegalDocument::Case c);
    static QString pickerLabel(LegalDocument::Case c);

    QString document() const { return LegalDocument::rawValue(m_document); }
    // A raw value; anything else, or the document on show, changes nothing.
    void setDocument(const QString &raw);
    QString title() const { return title(m_document); }
    QString pickerSelection() const { return pickerLabel(m_document); }
    QStringList pickerLabels() const;
    bool showsDraftNotice() const { return m_text.contains(QLatin1String("[Company Name]")); }
    bool showsFailure() const { return m_text.isEmpty(); }
    QString draftNotice() const
    {
        return QStringLiteral("Draft under legal review. Details in [brackets] will be filled in before release.");
    }
    QString failureText() const { return QStringLiteral("This document couldn't be opened."); }
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);

    Q_INVOKABLE void pick(const QString &label);
    // A link inside the reader: another document opens here (empty result); otherwise the
    // address the system may open, or empty when it may not.
    Q_INVOKABLE QUrl followLink(const QUrl &url);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void documentChanged();
    // The column jumps to its top: the document changed.
    void scrollToTopRequested();

private:
    void reload();

    LegalDocument::Case m_document = LegalDocument::Terms;
    QString m_folder = QStringLiteral(":/legal");
    QString m_text;
    QList<LegalMarkdown::Block> m_blocks;
};
