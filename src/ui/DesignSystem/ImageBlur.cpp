#include "ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImageBlur {
namespace {
// One horizontal box pass over premultiplied ARGB rows; `transpose` runs it over columns.
void boxPass(QImage &img, int r, bool vertical)
{
    const int w = img.width(), h = img.height();
    const int lines = vertical ? w : h, len = vertical ? h : w;
    std::vector<quint32> buf(len);
    for (int l = 0; l < lines; ++l) {
        auto px = [&](int i) -> quint32 & {
            return vertical ? reinterpret_cast<quint32 *>(img.scanLine(i))[l] : reinterpret_cast<quint32 *>(img.scanLine(l))[i];
        };
        for (int i = 0; i < len; ++i)
            buf[i] = px(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= len)
                return;
            const quint32 v = buf[i];
            sum[0] += sign * int((v >> 24) & 0xff);
            sum[1] += sign * int((v >> 16) & 0xff);
            sum[2] += sign * int((v >> 8) & 0xff);
            sum[3] += sign * int(v & 0xff);
        };
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        const int n = 2 * r + 1;
        for (int i = 0; i < len; ++i) {
            px(i) = (quint32(sum[0] / n) << 24) | (quint32(sum[1] / n) << 16) | (quint32(sum[2] / n) << 8) | quint32(sum[3] / n);
            add(i + r + 1, 1);
            add(i - r, -1);
        }
    }
}
} // namespace

QImage blurred(const QImage &source, double radius)
{
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this size approximate a Gaussian whose blur radius is `radius`.
    const int r = std::max(0, int(std::lround(radius / 2)));
    if (r == 0 || img.isNull())
        return img;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, r, false);
        boxPass(img, r, true);
    }
    return img;
}
} // namespace ImageBlur
