#pragma once

#include <QString>

// Assignment descriptions arrive as HTML from outside; this turns them into short plain text.
// Pure and bounded: the input is cut to 40,000 characters first and every pass is linear, so
// hostile markup (thousands of unclosed "<script", deep nesting) costs no more than plain text.
// It never hands the markup to a rich-text engine, so nothing is ever fetched.
namespace HtmlText {

inline constexpr qsizetype inputCap = 40000;
inline constexpr qsizetype detailsLimit = 1200;

// Scripts, styles and tags removed, line ends kept, a fixed set of entities decoded, blanks
// collapsed, empty lines dropped, then cut to `limit` characters with "…" (at most limit + 1).
QString plainText(const QString &html, qsizetype limit);

} // namespace HtmlText
