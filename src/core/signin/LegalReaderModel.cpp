#include "LegalReaderModel.h"

#include "signin/SignInText.h"

LegalReaderModel::LegalReaderModel(QObject *parent) : QAbstractListModel(parent)
{
    reload();
}

QString LegalReaderModel::title(LegalDocument::Case c)
{
    switch (c) {
    case LegalDocument::Terms:
        return QStringLiteral("Terms of Service");
    case LegalDocument::Privacy:
        return QStringLiteral("Privacy Policy");
    case LegalDocument::AcceptableUse:
        return QStringLiteral("Acceptable Use Policy");
    case LegalDocument::Security:
        return QStringLiteral("Security & Data Protection Policy");
    case LegalDocument::Credits:
        return QStringLiteral("Credits & Licenses");
    }
    return {};
}

QString LegalReaderModel::pickerLabel(LegalDocument::Case c)
{
    switch (c) {
    case LegalDocument::Terms:
        return QStringLiteral("Terms");
    case LegalDocument::Privacy:
        return QStringLiteral("Privacy");
    case LegalDocument::AcceptableUse:
        return QStringLiteral("Acceptable Use");
    case LegalDocument::Security:
        return QStringLiteral("Security");
    case LegalDocument::Credits:
        return QStringLiteral("Credits");
    }
    return {};
}

QStringList LegalReaderModel::pickerLabels() const
{
    QStringList out;
    for (auto c : LegalDocument::allCases())
        out.append(pickerLabel(c));
    return out;
}

void LegalReaderModel::setDocument(const QString &raw)
{
    const auto c = LegalDocument::fromRawValue(raw);
    if (!c || *c == m_document)
        return;
    m_document = *c;
    reload();
    emit documentChanged();
    emit scrollToTopRequested();
}

void LegalReaderModel::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    reload();
    emit documentChanged();
}

void LegalReaderModel::pick(const QString &label)
{
    for (auto c : LegalDocument::allCases()) {
        if (pickerLabel(c) == label)
            return setDocument(LegalDocument::rawValue(c));
    }
}

QUrl LegalReaderModel::followLink(const QUrl &url)
{
    const auto target = SignInText::follow(url);
    if (!target.document.isEmpty()) {
        setDocument(target.document);
        return {};
    }
    return target.external;
}

void LegalReaderModel::reload()
{
    beginResetModel();
    m_text = LegalDocument::load(m_document, m_folder).value_or(QString());
    m_blocks = LegalMarkdown::parse(m_text);
    endResetModel();
}

int LegalReaderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant LegalReaderModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    using K = LegalMarkdown::Block::Kind;
    const LegalMarkdown::Block &b = m_blocks.at(index.row());
    switch (role) {
    case KindRole:
        switch (b.kind) {
        case K::Heading: return QStringLiteral("heading");
        case K::Paragraph: return QStringLiteral("paragraph");
        case K::Bullet: return QStringLiteral("bullet");
        case K::Numbered: return QStringLiteral("numbered");
        case K::Quote: return QStringLiteral("quote");
        case K::Table: return QStringLiteral("table");
        case K::Rule: return QStringLiteral("rule");
        }
        return {};
    case StyleRole:
        if (b.kind != K::Heading)
            return QString();
        return b.level == 1 ? QStringLiteral("hidden") : b.level == 2 ? QStringLiteral("large") : QStringLiteral("small");
    case TextRole:
        return LegalMarkdown::inlineRichText(b.text);
    case MarkerRole:
        return b.marker;
    case IndentRole:
        return b.kind == K::Bullet ? b.level : 0;
    case HeaderRole: {
        QStringList out;
        for (const QString &h : b.header)
            out.append(LegalMarkdown::inlineRichText(h));
        return out;
    }
    case RowsRole: {
        QVariantList rows;
        for (const QStringList &row : b.rows) {
            QStringList cells;
            for (qsizetype c = 0; c < b.header.size(); ++c)
                cells.append(c < row.size() ? LegalMarkdown::inlineRichText(row.at(c)) : QString());
            rows.append(cells);
        }
        return rows;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LegalReaderModel::roleNames() const
{
    return {{KindRole, "kind"}, {StyleRole, "headingStyle"}, {TextRole, "richText"}, {MarkerRole, "marker"},
            {IndentRole, "indent"}, {HeaderRole, "header"}, {RowsRole, "rows"}};
}
