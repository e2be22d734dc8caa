#include "core/print/sheet_text.h"

#include <algorithm>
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

bool isEmoji(char32_t cp)
{
    return inRange(cp, 0x1F000, 0x1FAFF) || inRange(cp, 0x2600, 0x27BF) || inRange(cp, 0x1F1E6, 0x1F1FF)
        || cp == 0x2764 || inRange(cp, 0xFE00, 0xFE0F);
}

} // namespace

bool isRtlText(const QString& text)
{
    bool rtl = true;
    int isolates = 0;
    forEachCodePoint(text, [&](char32_t cp) {
        // Flags are strong left-to-right letters to Unicode, but no words;
        // a lone surrogate is no letter either.
        if (isEmoji(cp) || QChar::isSurrogate(cp))
            return true;
        switch (QChar::direction(cp)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI: ++isolates; return true;
        case QChar::DirPDI: isolates = std::max(0, isolates - 1); return true;
        case QChar::DirL:
            if (isolates > 0)
                return true;
            rtl = false;
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates > 0)
                return true;
            rtl = true;
            return false;
        default: return true;
        }
    });
    return rtl;
}

bool hasEmoji(const QString& text)
{
    bool found = false;
    forEachCodePoint(text, [&](char32_t cp) {
        found = isEmoji(cp);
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
