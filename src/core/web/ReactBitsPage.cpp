/*
 * Maps page values to their raw names and back by scanning one constant table, which also supplies
 * the full list.
 */
#include "ReactBitsPage.h"

namespace {
struct Row
{
    ReactBitsPage::Value page;
    const char *raw;
};
// Row order is the order all() returns. A value without a row would be left out there, and its
// rawValue would be empty, making fileName just ".html".
constexpr Row kPages[] = {
    {ReactBitsPage::electricLogo, "electric"},
    {ReactBitsPage::ditherVeil, "dither"},
    {ReactBitsPage::profileCard, "profile"},
    {ReactBitsPage::jellyRadio, "jelly"},
    {ReactBitsPage::orb, "orb"},
    {ReactBitsPage::codeSlots, "codeslots"},
    {ReactBitsPage::fluidGlassTime, "fluidglass"},
    {ReactBitsPage::strands, "strands"},
    {ReactBitsPage::glassIcons, "glassicons"},
    {ReactBitsPage::papers, "papers"},
};
} // namespace

QList<ReactBitsPage::Value> ReactBitsPage::all()
{
    QList<Value> out;
    for (const Row &r : kPages)
        out.append(r.page);
    return out;
}

QString ReactBitsPage::rawValue(Value page)
{
    for (const Row &r : kPages)
        if (r.page == page)
            return QString::fromLatin1(r.raw);
    return {};
}

std::optional<ReactBitsPage::Value> ReactBitsPage::fromRaw(const QString &raw)
{
    for (const Row &r : kPages)
        if (raw == QLatin1String(r.raw))
            return r.page;
    return std::nullopt;
}
