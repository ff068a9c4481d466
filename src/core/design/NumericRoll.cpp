#include "NumericRoll.h"

namespace NumericRoll {

SpringMotion::Parameters spring()
{
    return SpringMotion::forResponse(0.35, 0.75);
}

QString digitAt(int number, int place)
{
    const QString digits = QString::number(number);
    if (place < 0 || place >= digits.size() || number < 0)
        return {};
    return digits.at(digits.size() - 1 - place);
}

} // namespace NumericRoll
