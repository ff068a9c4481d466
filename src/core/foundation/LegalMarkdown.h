#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The legal documents shipped with the application, and the link form that names them.
class LegalDocument
{
public:
    enum Case { Terms, Privacy, AcceptableUse, Security, Credits };

    static const QList<Case> &allCases();
    static QString rawValue(Case c);
    static std::optional<Case> fromRawValue(const QString &raw);
    // The document a link names ("sarvel-legal:terms", or a relative or file link to its
    // file), or none.
    static std::optional<Case> fromUrl(const QUrl &url);
    // The document's text from `folder`, or none when it is missing or not UTF-8.
    static std::optional<QString> load(Case c, const QString &folder = QStringLiteral(":/legal"));
};

// A small line-based Markdown reader: the blocks of a text, and inline emphasis and links
// turned into rich text in which every character of the source is escaped.
namespace LegalMarkdown {

struct Block
{
    enum class Kind { Heading, Paragraph, Bullet, Numbered, Quote, Table, Rule };
    Kind kind = Kind::Paragraph;
    int level = 0; // heading level; bullet indent
    QString marker; // numbered items: "12."
    QString text;
    QStringList header; // tables
    QList<QStringList> rows;

    bool operator==(const Block &) const = default;

    static Block heading(int level, const QString &text);
    static Block paragraph(const QString &text);
    static Block bullet(int indent, const QString &text);
    static Block numbered(const QString &marker, const QString &text);
    static Block quote(const QString &text);
    static Block table(const QStringList &header, const QList<QStringList> &rows);
    static Block rule();
};

QList<Block> parse(const QString &text);

// Rich text (a Qt HTML subset) for one block's text, read by CommonMark's inline rules:
// emphasis, strong emphasis, code spans, strikethrough and [text](address) links, whose text
// balances its brackets ("[Company Name] (" with a space is text). Everything else shows
// literally, so markup in the source can never become markup on screen. Only http, https,
// mailto and "sarvel-legal:" addresses become links, and a relative or file link to a legal
// document's file, which links to that document's "sarvel-legal:" name; other targets keep
// their text without a link, and an image shows its text.
QString inlineRichText(const QString &text);

// A clicked address that may be handed to the system: http, https or mailto.
bool mayOpenExternally(const QUrl &url);

} // namespace LegalMarkdown
