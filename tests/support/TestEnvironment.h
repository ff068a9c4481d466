#pragma once

#include "foundation/Preferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failed checks show texts as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace TestEnvironment {
// Points the process's data, config and cache folders at a private temporary folder, and has
// every test start with the stand-in desktop shared (standInPlatform()).
void isolateProcess();
// Points them at `root` (creating the XDG folders inside it).
void useRoot(const QString &root);
} // namespace TestEnvironment

// Base fixture: every test gets fresh data and preference folders, a fresh preference store
// and no account in scope, and leaves nothing behind for the next test.
class SarvelTest : public ::testing::Test
{
protected:
    // The folders and the preference store exist from construction on, so a fixture's members
    // can be handed the store.
    SarvelTest();
    void SetUp() override;
    void TearDown() override;

    QString root() const { return m_dir->path(); }
    QString dataFolder() const;
    Preferences *prefs() const { return m_prefs.get(); }
    // Writes `bytes` as `name` inside the data folder.
    void writeDataFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readDataFile(const QString &name) const;

private:
    void makeFolders();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Preferences> m_prefs;
};
