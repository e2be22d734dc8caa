/*
 * Keeps only digits in a field by rewriting the input, so the validator never has to refuse it.
 */
#include "features/auth/presentation/widgets/digits_validator.h"

namespace orv {

bool isAcceptedDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9);
}

QValidator::State DigitsOnlyValidator::validate(QString& input, int& pos) const
{
    QString kept;
    // With "12-34" and the cursor at 4, three digits precede it, so it moves to 3 in "1234".
    int keptBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (isAcceptedDigit(input[i])) {
            kept.append(input[i]);
            if (i < pos)
                ++keptBeforeCursor;
        }
    }
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
}

} // namespace orv
