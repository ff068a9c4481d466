#include "BlendablePath.h"

#include <QStringList>

namespace {
bool isCommand(QChar c)
{
    return c == QLatin1Char('M') || c == QLatin1Char('H') || c == QLatin1Char('V') || c == QLatin1Char('C') ||
        c == QLatin1Char('Z');
}
} // namespace

BlendablePath::BlendablePath(const QString &data)
{
    QString spaced;
    spaced.reserve(data.size() * 2);
    for (const QChar c : data) {
        if (isCommand(c)) {
            spaced += QLatin1Char(' ');
            spaced += c;
            spaced += QLatin1Char(' ');
        } else {
            spaced += c;
        }
    }
    QString tokenText = spaced;
    tokenText.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList tokens = tokenText.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QPointF current(0, 0);
    QChar pending = QLatin1Char('M');
    QList<double> numbers;
    auto flush = [&] {
        const auto n = numbers.size();
        if (pending == QLatin1Char('M') && n >= 2) {
            current = QPointF(numbers[0], numbers[1]);
            m_steps.append(Step{Step::Move, current, {}, {}});
        } else if (pending == QLatin1Char('H') && n >= 1) {
            current.setX(numbers[0]);
            m_steps.append(Step{Step::Line, current, {}, {}});
        } else if (pending == QLatin1Char('V') && n >= 1) {
            current.setY(numbers[0]);
            m_steps.append(Step{Step::Line, current, {}, {}});
        } else if (pending == QLatin1Char('C') && n >= 6) {
            current = QPointF(numbers[4], numbers[5]);
            m_steps.append(Step{Step::Curve, QPointF(numbers[0], numbers[1]), QPointF(numbers[2], numbers[3]), current});
        } else if (pending == QLatin1Char('Z')) {
            m_steps.append(Step{Step::Close, {}, {}, {}});
        }
        numbers.clear();
    };
    for (const QString &token : tokens) {
        if (token.size() == 1 && isCommand(token.at(0))) {
            flush();
            pending = token.at(0);
            continue;
        }
        bool ok = false;
        const double v = token.toDouble(&ok);
        if (ok)
            numbers.append(v);
    }
    flush();
}

PathElements BlendablePath::blended(const BlendablePath &target, double t, double s) const
{
    if (m_steps.size() != target.m_steps.size())
        return {};
    auto mix = [t, s](const QPointF &a, const QPointF &b) {
        return QPointF((a.x() + (b.x() - a.x()) * t) * s, (a.y() + (b.y() - a.y()) * t) * s);
    };
    PathElements out;
    out.reserve(m_steps.size());
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const Step &a = m_steps.at(i), &b = target.m_steps.at(i);
        if (a.kind != b.kind)
            return {};
        PathElement e;
        switch (a.kind) {
        case Step::Move:
            e.type = PathElement::MoveTo;
            e.point = mix(a.p1, b.p1);
            break;
        case Step::Line:
            e.type = PathElement::LineTo;
            e.point = mix(a.p1, b.p1);
            break;
        case Step::Curve:
            e.type = PathElement::CubicTo;
            e.c1 = mix(a.p1, b.p1);
            e.c2 = mix(a.p2, b.p2);
            e.point = mix(a.p3, b.p3);
            break;
        case Step::Close:
            e.type = PathElement::Close;
            break;
        }
        out.append(e);
    }
    return out;
}

const BlendablePath &SidebarShapes::panelClosed()
{
    static const BlendablePath p(
        QStringLiteral("M10 5.5 C10 4.793 10 4.439 9.780 4.220 C9.560 4 9.207 4 8.5 4 H8.5 C6.379 4 5.318 4 4.659 4.659 "
                       "C4 5.318 4 6.379 4 8.5 V15.5 C4 17.621 4 18.682 4.659 19.341 C5.318 20 6.379 20 8.5 20 H8.5 "
                       "C9.207 20 9.561 20 9.780 19.780 C10 19.561 10 19.207 10 18.5 V5.5 Z"));
    return p;
}

const BlendablePath &SidebarShapes::panelOpen()
{
    static const BlendablePath p(
        QStringLiteral("M14 6 C14 5.057 14 4.586 13.707 4.293 C13.414 4 12.943 4 12 4 H10 C7.172 4 5.757 4 4.879 4.879 "
                       "C4 5.757 4 7.172 4 10 V14 C4 16.828 4 18.243 4.879 19.121 C5.757 20 7.172 20 10 20 H12 "
                       "C12.943 20 13.414 20 13.707 19.707 C14 19.414 14 18.943 14 18 V6 Z"));
    return p;
}

const BlendablePath &SidebarShapes::outline()
{
    static const BlendablePath p(QStringLiteral("M11 3 H13 C16.7712 3 18.6569 3 19.8284 4.17157 C21 5.34315 21 7.22876 21 11 V13 "
                                                "C21 16.7712 21 18.6569 19.8284 19.8284 C18.6569 21 16.7712 21 13 21 H11 "
                                                "C7.2288 21 5.3431 21 4.1716 19.8284 C3 18.6569 3 16.7712 3 13 V11 "
                                                "C3 7.22876 3 5.34315 4.1716 4.17157 C5.3431 3 7.2288 3 11 3 Z"));
    return p;
}

PathElements SidebarShapes::panel(double progress, double width)
{
    return panelClosed().blended(panelOpen(), progress, width / 24.0);
}

PathElements SidebarShapes::outer(double width)
{
    return outline().blended(outline(), 0, width / 24.0);
}
