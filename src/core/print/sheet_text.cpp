#include "core/print/sheet_text.h"

#include "core/l10n/text_direction.h"

#include <functional>

namespace orv {

namespace {

// Calls f with each code point; a high surrogate followed by a low one is
// one code point, a lone surrogate is itself. Stops when f returns false.
void forEachCodePoint(const QString& text, const std::function<bool(char32_t)>& f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!f(cp))
            return;
    }
}

bool inRange(char32_t cp, char32_t from, char32_t to) { return cp >= from && cp <= to; }

} // namespace

bool hasEmoji(const QString& text)
{
    bool found = false;
    forEachCodePoint(text, [&](char32_t cp) {
        found = isEmojiCodePoint(cp);
        return !found;
    });
    return found;
}

QString sheetSafeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp) {
        if (QChar::isSurrogate(cp))
            out.append(QChar(QChar::ReplacementCharacter));
        else if (cp == '\n' || cp == 0x2028 || cp == 0x2029)
            out.append(QChar(QChar::LineSeparator));
        else if (cp == '\t')
            out.append(u' ');
        else if (cp == '\r' || cp < 0x20 || inRange(cp, 0x7F, 0x9F))
            return true;
        else if (QChar::requiresSurrogates(cp))
            out.append(QChar(QChar::highSurrogate(cp))).append(QChar(QChar::lowSurrogate(cp)));
        else
            out.append(QChar(char16_t(cp))); // no string made per character
        return true;
    });
    return out;
}

} // namespace orv
