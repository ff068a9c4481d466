#pragma once

#include <QString>

// `s` without the spaces and tabs at either end; line breaks and other white space stay.
QString trimSpacesAndTabs(const QString &s);
