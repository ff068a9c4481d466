#pragma once

// The lists of exceptions the source checks keep (circular corners, outlines kept unblended):
// each entry a pair of lines, what it is and where, then why:
//   <kind>: <file> <where>
//   why: <reason>
// Blank lines and lines that start with "#" are notes.

#include <QList>
#include <QString>
#include <QStringList>

namespace ReasonList {

struct Entry
{
    QString kind;
    QString file;
    QString where;
    QString why;
    int line = 0; // in the list
};

struct Read
{
    QList<Entry> entries;
    // What is wrong with the list's text; empty when every line reads.
    QString error;
};

// The entries of a list's text, each of one of `kinds`.
Read parse(const QString &text, const QStringList &kinds);
// The list in the file at `path`.
Read readFile(const QString &path, const QStringList &kinds);

} // namespace ReasonList
