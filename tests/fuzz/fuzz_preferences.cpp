// The preferences file, read by the typed store and every typed getter.
#include "FuzzCommon.h"

#include "foundation/Preferences.h"

#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One folder serves all inputs of the process, so it is emptied and made again at the same
    // path before each run. Without that, keys from an earlier input could leak into this one.
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("preferences.json"));
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    {
        // The inner scope closes the file, which writes out its buffer before Preferences opens
        // the path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(Fuzz::bytes(data, size));
    }
    Preferences prefs(path);
    for (const QString &key : prefs.keys()) {
        // Every getter runs on every key whatever type is stored, so mismatched reads are covered
        // too.
        prefs.boolValue(key);
        prefs.stringValue(key);
        prefs.doubleValue(key);
        prefs.intValue(key);
        prefs.dataValue(key);
        prefs.dateValue(key);
        prefs.stringListValue(key);
        // What was read is what is written back.
        const QVariant v = prefs.value(key);
        const QVariant again = Preferences::decode(Preferences::encode(v));
        Fuzz::require(again.typeId() == v.typeId(), "a preference changes its type when written back");
    }
    if (!prefs.keys().isEmpty()) {
        prefs.setValue(QStringLiteral("fuzz.touched"), true);
        prefs.flush();
        Preferences reread(path);
        // Both counts include the key just set: two other keys in the file give three on each
        // side.
        Fuzz::require(reread.keys().size() == prefs.keys().size(), "a written preferences file loses keys");
    }
    return 0;
}
