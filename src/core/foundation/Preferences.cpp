#include "Preferences.h"

#include "JsonFile.h"
#include "ReferenceDate.h"
#include "platform/AtomicFile.h"
#include "foundation/LogCategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
Preferences *g_standard = nullptr;
const QString kDateTag = QStringLiteral("$date");
const QString kDataTag = QStringLiteral("$data");
} // namespace

Preferences::Preferences(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    reload();
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Preferences::flush);
}

Preferences::~Preferences()
{
    flush();
}

QString Preferences::defaultPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("SarvelMeboApp/preferences.json"));
}

Preferences *Preferences::standard()
{
    Q_ASSERT_X(g_standard, "Preferences::standard", "the application sets its preference store before a view asks");
    return g_standard;
}

void Preferences::setStandard(Preferences *prefs)
{
    g_standard = prefs;
}

QJsonValue Preferences::encode(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return double(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDateTime:
        return QJsonObject{{kDateTag, ReferenceDate::toSeconds(v.toDateTime())}};
    case QMetaType::QByteArray:
        return QJsonObject{{kDataTag, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(encode(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), encode(it.value()));
        return o;
    }
    default:
        return QJsonValue::fromVariant(v);
    }
}

QVariant Preferences::decode(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue &e : v.toArray())
            l.append(decode(e));
        return l;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        if (o.size() == 1 && o.contains(kDateTag) && o.value(kDateTag).isDouble()) {
            const auto date = ReferenceDate::checkedFromSeconds(o.value(kDateTag).toDouble());
            return date ? QVariant(*date) : QVariant();
        }
        if (o.size() == 1 && o.contains(kDataTag) && o.value(kDataTag).isString())
            return QByteArray::fromBase64(o.value(kDataTag).toString().toLatin1());
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), decode(it.value()));
        return m;
    }
    default:
        return {};
    }
}

// Every date inside the value is one the calendar can hold.
bool Preferences::isDecodable(const QJsonValue &v)
{
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        return std::all_of(a.begin(), a.end(), [](const QJsonValue &e) { return isDecodable(e); });
    }
    if (!v.isObject())
        return true;
    const QJsonObject o = v.toObject();
    if (o.size() == 1 && o.contains(kDateTag) && o.value(kDateTag).isDouble())
        return ReferenceDate::checkedFromSeconds(o.value(kDateTag).toDouble()).has_value();
    return std::all_of(o.begin(), o.end(), [](const QJsonValue &e) { return isDecodable(e); });
}

void Preferences::reload()
{
    m_savePending = false;
    m_values.clear();
    if (m_path.isEmpty())
        return;
    const auto r = JsonFile::read(m_path);
    if (r.status == JsonFile::ReadStatus::Missing)
        return;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.bytes, &err);
    if (r.status != JsonFile::ReadStatus::Ok || err.error != QJsonParseError::NoError || !doc.isObject() ||
        !isDecodable(doc.object())) {
        qCWarning(lcFoundation, "Preferences: the preferences file could not be read; it was set aside and defaults are used");
        JsonFile::setAsideUnreadable(m_path);
        return;
    }
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        m_values.insert(it.key(), decode(it.value()));
}

QVariant Preferences::value(const QString &key, const QVariant &fallback) const
{
    return m_values.value(key, fallback);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    // Compare stored forms so that 1 and 1.0 do not count as a change.
    const QVariant stored = decode(encode(value));
    auto it = m_values.find(key);
    if (it != m_values.end() && it.value() == stored && it.value().typeId() == stored.typeId())
        return;
    m_values.insert(key, stored);
    save();
    emit valueChanged(key);
}

void Preferences::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return;
    save();
    emit valueChanged(key);
}

bool Preferences::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        if (s == QLatin1String("yes") || s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("no") || s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
    }
    return fallback;
}

QString Preferences::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble());
    return fallback;
}

double Preferences::doubleValue(const QString &key, double fallback) const
{
    const QVariant v = m_values.value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text such as "nan" or "inf" converts, but is no number a setting can use.
    return (ok && std::isfinite(d) && v.typeId() != QMetaType::QVariantList) ? d : fallback;
}

qint64 Preferences::intValue(const QString &key, qint64 fallback) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || std::isnan(d))
        return fallback;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

QByteArray Preferences::dataValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QDateTime Preferences::dateValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

QStringList Preferences::stringListValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return {};
    QStringList out;
    for (const QVariant &e : v.toList()) {
        if (e.typeId() != QMetaType::QString)
            return {};
        out.append(e.toString());
    }
    return out;
}

void Preferences::save()
{
    if (m_path.isEmpty() || m_savePending)
        return;
    m_savePending = true;
    QMetaObject::invokeMethod(this, &Preferences::flush, Qt::QueuedConnection);
}

void Preferences::flush()
{
    if (!m_savePending)
        return;
    m_savePending = false;
    write();
}

bool Preferences::saveAgain(const QString &path)
{
    if (m_path.isEmpty() || path != m_path)
        return false;
    m_savePending = false;
    write();
    return true;
}

void Preferences::write()
{
    QJsonObject o;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        o.insert(it.key(), encode(it.value()));
    QString error;
    if (!AtomicFile::writePrivate(m_path, QJsonDocument(o).toJson(QJsonDocument::Indented), &error))
        qCWarning(lcFoundation, "Preferences: could not save the preferences: %s", qPrintable(error));
    emit saveFinished(m_path, error);
}
