#include "WebJson.h"

#include <QLocale>
#include <cmath>

QString WebJson::string(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '/':
            out += QLatin1String("\\/");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString WebJson::object(const QMap<QString, QString> &props)
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += string(it.key()) + QLatin1Char(':') + string(it.value());
    }
    out += QLatin1Char('}');
    return out;
}

QString WebJson::props(const QVariantMap &props)
{
    QMap<QString, QString> texts;
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const QVariant &v = it.value();
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            texts.insert(it.key(), v.toString());
            break;
        default:
            return QStringLiteral("{}");
        }
    }
    return object(texts);
}

QString WebJson::array(const QStringList &items)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += string(items.at(i));
    }
    out += QLatin1Char(']');
    return out;
}

QString WebJson::number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
