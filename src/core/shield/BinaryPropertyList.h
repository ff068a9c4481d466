#pragma once

#include <QByteArray>
#include <QVariant>

// Binary property lists ("bplist00"), the container of shortcut files. Strings, integers,
// Booleans, arrays (QVariantList) and dictionaries (QVariantMap) are supported; that is all the
// shortcut files hold.
namespace BinaryPropertyList {

// Empty on a value of another type (and `error` says which).
QByteArray encode(const QVariant &root, QString *error = nullptr);

// An invalid QVariant when `data` is not a well-formed property list of the supported types.
QVariant decode(const QByteArray &data);

} // namespace BinaryPropertyList
