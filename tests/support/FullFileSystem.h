#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

// A real file system of its own for a test, small enough to fill: a tmpfs mounted on a
// temporary folder (which takes root, as CI runs; elsewhere `mounted()` is false and the test
// says it is skipped), unmounted when the object goes.
class FullFileSystem
{
public:
    explicit FullFileSystem(const QByteArray &size = "256k")
    {
        if (!m_dir.isValid())
            return;
        const QByteArray options = "size=" + size + ",mode=0755";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
    }
    ~FullFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Takes every free block that is left, with a file of its own; true when none is left.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral(".filler-%1").arg(m_fillers++)));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // The last part of a block, byte by byte.
        while (filler.write("f", 1) == 1) {
        }
        filler.close();
        return freeBytes() == 0;
    }
    // Gives back what fill() took.
    void makeRoom()
    {
        for (int i = 0; i < m_fillers; ++i)
            QFile::remove(filePath(QStringLiteral(".filler-%1").arg(i)));
        m_fillers = 0;
    }

    qint64 freeBytes() const
    {
        struct statvfs st
        {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &st) != 0)
            return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

    // The names in the folder, so a test sees that nothing was left behind.
    QStringList entries(const QString &folder = {}) const
    {
        QStringList out = QDir(folder.isEmpty() ? m_dir.path() : folder)
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        out.removeIf([](const QString &name) { return name.startsWith(QLatin1String(".filler-")); });
        return out;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    int m_fillers = 0;
};
