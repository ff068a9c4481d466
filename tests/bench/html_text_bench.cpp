// Times the description converter on hostile markup (not a test): thousands of unclosed script
// tags, deep nesting, a flood of "<" without ">", and plain text of the same size for scale.
// Prints each time beside the limit scripts/bench-html-text holds it to.
#include "coursework/HtmlText.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

namespace {

double millis(const QString &html)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        HtmlText::plainText(html, HtmlText::detailsLimit);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / 5;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<std::pair<const char *, QString>> inputs = {
        {"plain text", QString(40000, QLatin1Char('a'))},
        {"unclosed <script", QStringLiteral("<script").repeated(5000)},
        {"unclosed <style", QStringLiteral("<style x").repeated(5000)},
        {"deep nesting", QStringLiteral("<div>").repeated(8000) + QStringLiteral("</div>").repeated(8000)},
        {"< without >", QStringLiteral("< a ").repeated(10000)},
        {"entities", QStringLiteral("&amp;lt;&nbsp;").repeated(3000)},
    };
    double worst = 0;
    for (const auto &[name, html] : inputs) {
        const double ms = millis(html);
        worst = std::max(worst, ms);
        std::printf("html-text %-18s %8.2f ms\n", name, ms);
    }
    std::printf("html-text worst %.2f ms\n", worst);
    return 0;
}
