#include "LegalReaderModel.h"

#include <algorithm>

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
        case K::Heading:
            return int(BlockKind::Heading);
        case K::Paragraph:
            return int(BlockKind::Paragraph);
        case K::Bullet:
            return int(BlockKind::Bullet);
        case K::Numbered:
            return int(BlockKind::Numbered);
        case K::Quote:
            return int(BlockKind::Quote);
        case K::Table:
            return int(BlockKind::Table);
        case K::Rule:
            return int(BlockKind::Rule);
        }
        return {};
    case StyleRole: {
        using S = HeadingStyle;
        if (b.kind != K::Heading)
            return int(S::Plain);
        return int(b.level == 1 ? S::Hidden : b.level == 2 ? S::Large : S::Small);
    }
    case TextRole:
        switch (b.kind) {
        case K::Paragraph:
        case K::Bullet:
        case K::Numbered:
        case K::Quote:
            return proseRichText(b.text);
        default:
            return LegalMarkdown::inlineRichText(b.text);
        }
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
    return {{KindRole, "kind"},     {StyleRole, "headingStyle"}, {TextRole, "richText"}, {MarkerRole, "marker"},
            {IndentRole, "indent"}, {HeaderRole, "header"},      {RowsRole, "rows"}};
}

QString LegalReaderModel::proseRichText(const QString &text)
{
    // 3 points between the lines of a wrapped paragraph.
    return QStringLiteral("<div style=\"line-height: %1px; -qt-line-height-type: line-distance;\">").arg(kProseLineSpacing) +
        LegalMarkdown::inlineRichText(text) + QStringLiteral("</div>");
}

QList<double> LegalReaderModel::columnWidths(const QList<double> &natural, double available, double spacing)
{
    const qsizetype n = natural.size();
    QList<double> widths(n, 0);
    if (n == 0)
        return widths;
    double room = std::max(0.0, available - spacing * double(n - 1));
    double total = 0;
    for (double w : natural)
        total += std::max(0.0, w);
    if (total <= room) {
        for (qsizetype i = 0; i < n; ++i)
            widths[i] = std::max(0.0, natural.at(i));
        return widths;
    }
    // Too wide together: a column that needs less than an even share of what is left keeps its
    // width, and the wider ones share the rest evenly and wrap.
    QList<bool> settled(n, false);
    qsizetype open = n;
    bool changed = true;
    while (changed && open > 0) {
        changed = false;
        const double share = room / double(open);
        for (qsizetype i = 0; i < n; ++i) {
            if (settled.at(i) || std::max(0.0, natural.at(i)) > share)
                continue;
            widths[i] = std::max(0.0, natural.at(i));
            room -= widths[i];
            settled[i] = true;
            --open;
            changed = true;
        }
    }
    for (qsizetype i = 0; i < n; ++i)
        if (!settled.at(i))
            widths[i] = room / double(open);
    return widths;
}

QVariantList LegalReaderModel::tableColumnWidths(const QVariantList &natural, double available) const
{
    QList<double> in;
    for (const QVariant &v : natural)
        in.append(v.toDouble());
    QVariantList out;
    for (double w : columnWidths(in, available, kTableColumnSpacing))
        out.append(w);
    return out;
}
