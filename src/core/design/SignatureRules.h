#pragma once

#include <QSet>
#include <QSizeF>
#include <QString>

// The handwriting title: which occasions have played, and its measures.
namespace SignatureRules {

// "<playKey>|<text>": one occasion of a title.
QString playedKey(const QString &playKey, const QString &text);
// "<size as decimal>|<text>", 30 giving "30.0|...": the glyph outline cache key.
QString outlineKey(double size, const QString &text);
// Text of a double with the fewest digits that read back and at least one after the point.
QString decimalText(double value);

double margin(double size); // max(size * 0.08, 2)
double lineWidth(double size); // max(size * 0.035, 0.8)
// Ink bounds plus the margin on every side, each rounded up to a whole point.
QSizeF measuredSize(QSizeF inkBounds, double size);

inline constexpr double fillDelayFraction = 0.8;
inline constexpr double fillDuration = 0.5;

// How far the title is written `seconds` after its start: the part of the outline the pen has
// stroked (along the pen's curve, from `delay` for `duration`) and the opacity of the fill (eased
// out over fillDuration, from delay + fillDelayFraction * duration). Both 0 before, 1 after.
struct Writing
{
    double stroke = 0;
    double fill = 0;
    bool isWhole() const { return stroke >= 1 && fill >= 1; }
};
Writing writingAt(double seconds, double delay, double duration);
// The moment, in seconds after the start, from which the title is whole.
double writingEnd(double delay, double duration);

enum class StartDecision { ShowFinished, HoldBlank, Play };

// What start() does; a Play records the key in `played`.
StartDecision decideStart(QSet<QString> &played, const QString &playKey, const QString &text, bool reduceMotion,
                          bool waitsForIntro, bool coverActive);

// The process-wide set of occasions already played.
QSet<QString> &played();

} // namespace SignatureRules
