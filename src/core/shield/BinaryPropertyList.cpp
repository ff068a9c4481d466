#include "BinaryPropertyList.h"

#include <QHash>
#include <QList>
#include <QtEndian>
#include <functional>

namespace BinaryPropertyList {

namespace {

void appendBigEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

int bytesFor(quint64 max)
{
    if (max <= 0xFF)
        return 1;
    if (max <= 0xFFFF)
        return 2;
    if (max <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

class Writer
{
public:
    QString error;

    // Flattens the tree into objects; answers the index of `v`.
    int add(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            const auto it = m_strings.constFind(s);
            if (it != m_strings.constEnd())
                return it.value();
            const int index = reserve();
            m_strings.insert(s, index);
            m_objects[index] = encodeString(s);
            return index;
        }
        if (v.typeId() == QMetaType::Bool) {
            const int index = reserve();
            m_objects[index] = QByteArray(1, v.toBool() ? char(0x09) : char(0x08));
            return index;
        }
        if (isInteger(v)) {
            const qint64 n = v.toLongLong();
            const auto it = m_ints.constFind(n);
            if (it != m_ints.constEnd())
                return it.value();
            const int index = reserve();
            m_ints.insert(n, index);
            m_objects[index] = encodeInt(n);
            return index;
        }
        if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
            const QVariantList list = v.toList();
            const int index = reserve();
            QList<int> refs;
            for (const QVariant &e : list)
                refs.append(add(e));
            m_containers.insert(index, {0xA0, refs});
            return index;
        }
        if (v.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = v.toMap();
            const int index = reserve();
            QList<int> keys, values;
            for (auto it = map.begin(); it != map.end(); ++it)
                keys.append(add(it.key()));
            for (auto it = map.begin(); it != map.end(); ++it)
                values.append(add(it.value()));
            m_containers.insert(index, {0xD0, keys + values, int(map.size())});
            return index;
        }
        error = QStringLiteral("A value of type %1 can't be written to a property list.")
                    .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"));
        return reserve();
    }

    QByteArray finish(int top)
    {
        const int count = int(m_objects.size());
        const int refSize = bytesFor(quint64(count));
        QByteArray out("bplist00");
        QList<quint64> offsets;
        for (int i = 0; i < count; ++i) {
            offsets.append(quint64(out.size()));
            const auto c = m_containers.constFind(i);
            if (c == m_containers.constEnd()) {
                out.append(m_objects[i]);
                continue;
            }
            const int n = c->marker == 0xD0 ? c->pairs : int(c->refs.size());
            appendMarker(out, c->marker, n);
            for (int ref : c->refs)
                appendBigEndian(out, quint64(ref), refSize);
        }
        const quint64 tableOffset = quint64(out.size());
        const int offsetSize = bytesFor(tableOffset);
        for (quint64 o : offsets)
            appendBigEndian(out, o, offsetSize);
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendBigEndian(out, quint64(count), 8);
        appendBigEndian(out, quint64(top), 8);
        appendBigEndian(out, tableOffset, 8);
        return out;
    }

private:
    struct Container
    {
        int marker = 0;
        QList<int> refs;
        int pairs = 0;
    };

    int reserve()
    {
        m_objects.append(QByteArray());
        return int(m_objects.size()) - 1;
    }

    static void appendMarker(QByteArray &out, int marker, int count)
    {
        if (count < 15) {
            out.append(char(marker | count));
        } else {
            out.append(char(marker | 0x0F));
            out.append(encodeInt(count));
        }
    }

    static QByteArray encodeInt(qint64 n)
    {
        QByteArray out;
        if (n < 0) {
            out.append(char(0x13));
            appendBigEndian(out, quint64(n), 8);
            return out;
        }
        const int bytes = bytesFor(quint64(n));
        const int exponent = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
        out.append(char(0x10 | exponent));
        appendBigEndian(out, quint64(n), bytes);
        return out;
    }

    static QByteArray encodeString(const QString &s)
    {
        QByteArray out;
        bool ascii = true;
        for (QChar c : s) {
            if (c.unicode() > 0x7F) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            appendMarker(out, 0x50, int(s.size()));
            out.append(s.toLatin1());
        } else {
            appendMarker(out, 0x60, int(s.size()));
            for (QChar c : s)
                appendBigEndian(out, c.unicode(), 2);
        }
        return out;
    }

    QList<QByteArray> m_objects;
    QHash<QString, int> m_strings;
    QHash<qint64, int> m_ints;
    QHash<int, Container> m_containers;
};

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    QVariant read()
    {
        if (m_data.size() < 8 + 32 || !m_data.startsWith("bplist00"))
            return {};
        const qint64 t = qint64(m_data.size()) - 32;
        m_offsetSize = quint8(m_data[t + 6]);
        m_refSize = quint8(m_data[t + 7]);
        bool ok = true;
        m_count = readUInt(t + 8, 8, ok);
        const quint64 top = readUInt(t + 16, 8, ok);
        m_table = readUInt(t + 24, 8, ok);
        // The offset table lies between the header and the trailer; every bound is checked by
        // division, so a made-up count cannot wrap around.
        if (!ok || m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_count == 0 || top >= m_count ||
            m_table < 8 || m_table > quint64(t) || m_count > (quint64(t) - m_table) / quint64(m_offsetSize))
            return {};
        m_inProgress.fill(false, qsizetype(m_count));
        return object(top, 0);
    }

private:
    quint64 readUInt(qint64 at, int bytes, bool &ok) const
    {
        if (at < 0 || bytes < 0 || bytes > 8 || at > qint64(m_data.size()) - bytes) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(m_data[at + i]);
        return v;
    }

    // Whether `n` items of `size` bytes each fit from `at` to the end of the data.
    bool fits(qint64 at, quint64 n, quint64 size) const
    {
        if (at < 0 || at > qint64(m_data.size()))
            return false;
        const quint64 room = quint64(qint64(m_data.size()) - at);
        return size == 0 || n <= room / size;
    }

    // Reads a count that follows a marker with 0x0F in its low bits; moves `at` past it.
    bool count(int low, qint64 &at, quint64 &n) const
    {
        if (low != 0x0F) {
            n = quint64(low);
            return true;
        }
        bool ok = true;
        const int marker = int(readUInt(at, 1, ok));
        if (!ok || (marker & 0xF0) != 0x10)
            return false;
        const int bytes = 1 << (marker & 0x0F);
        if (bytes > 8)
            return false;
        n = readUInt(at + 1, bytes, ok);
        at += 1 + bytes;
        return ok && n < quint64(m_data.size());
    }

    // One object with everything below it. A reference back into an object being read (a
    // cycle), deep nesting, or more objects in all than the limit (shared references expanded
    // over and over) make the whole file unreadable.
    QVariant object(quint64 index, int depth)
    {
        if (index >= m_count || depth > maxDepth || ++m_decoded > maxObjects || m_inProgress.at(qsizetype(index)))
            return {};
        m_inProgress[qsizetype(index)] = true;
        QVariant v = decodeObject(index, depth);
        m_inProgress[qsizetype(index)] = false;
        return v;
    }

    QVariant decodeObject(quint64 index, int depth)
    {
        bool ok = true;
        const quint64 offset = readUInt(qint64(m_table + index * quint64(m_offsetSize)), m_offsetSize, ok);
        // Objects lie after the header and before the offset table.
        if (!ok || offset < 8 || offset >= m_table)
            return {};
        qint64 at = qint64(offset);
        const int marker = int(readUInt(at, 1, ok));
        if (!ok)
            return {};
        ++at;
        const int high = marker & 0xF0;
        const int low = marker & 0x0F;
        switch (high) {
        case 0x00:
            if (marker == 0x08 || marker == 0x09)
                return marker == 0x09;
            return {};
        case 0x10: {
            const int bytes = 1 << low;
            if (bytes > 8)
                return {};
            const quint64 v = readUInt(at, bytes, ok);
            if (!ok)
                return {};
            return bytes == 8 ? qint64(v) : qint64(v);
        }
        case 0x50:
        case 0x60: {
            quint64 n = 0;
            if (!count(low, at, n))
                return {};
            if (high == 0x50) {
                if (!fits(at, n, 1))
                    return {};
                return QString::fromLatin1(m_data.mid(at, qint64(n)));
            }
            if (!fits(at, n, 2))
                return {};
            QString s;
            for (quint64 i = 0; i < n; ++i)
                s.append(QChar(ushort(readUInt(at + qint64(i) * 2, 2, ok))));
            return s;
        }
        case 0xA0:
        case 0xD0: {
            quint64 n = 0;
            if (!count(low, at, n))
                return {};
            const quint64 refs = high == 0xD0 ? n * 2 : n;
            if (!fits(at, refs, quint64(m_refSize)))
                return {};
            QList<quint64> r;
            for (quint64 i = 0; i < refs; ++i)
                r.append(readUInt(at + qint64(i * m_refSize), m_refSize, ok));
            if (high == 0xA0) {
                QVariantList list;
                for (quint64 ref : r) {
                    const QVariant v = object(ref, depth + 1);
                    if (!v.isValid())
                        return {};
                    list.append(v);
                }
                return list;
            }
            QVariantMap map;
            for (quint64 i = 0; i < n; ++i) {
                const QVariant k = object(r[i], depth + 1);
                const QVariant v = object(r[n + i], depth + 1);
                if (k.typeId() != QMetaType::QString || !v.isValid())
                    return {};
                map.insert(k.toString(), v);
            }
            return map;
        }
        default:
            return {};
        }
    }

    static constexpr int maxDepth = 64;
    static constexpr int maxObjects = 100000;

    const QByteArray &m_data;
    QList<bool> m_inProgress;
    int m_decoded = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_table = 0;
};

} // namespace

QByteArray encode(const QVariant &root, QString *error)
{
    Writer w;
    const int top = w.add(root);
    if (!w.error.isEmpty()) {
        if (error)
            *error = w.error;
        return {};
    }
    return w.finish(top);
}

QVariant decode(const QByteArray &data)
{
    return Reader(data).read();
}

} // namespace BinaryPropertyList
