/*
 * Finds a text's direction from its first strong letter outside emoji and isolates, and uses the
 * caller's direction when there is none.
 */
#include "core/l10n/text_direction.h"

#include <algorithm>

namespace orv {

namespace {

bool inCodeRange(char32_t cp, char32_t from, char32_t to) { return cp >= from && cp <= to; }

} // namespace

bool isEmojiCodePoint(char32_t cp)
{
    return inCodeRange(cp, 0x1F000, 0x1FAFF) || inCodeRange(cp, 0x2600, 0x27BF) || inCodeRange(cp, 0x1F1E6, 0x1F1FF)
        || cp == 0x2764 || inCodeRange(cp, 0xFE00, 0xFE0F);
}

std::optional<Qt::LayoutDirection> firstStrongDirection(const QString& text)
{
    int isolates = 0;
    // A lone surrogate comes out as U+FFFD, which is no letter.
    for (const char32_t cp : text.toUcs4()) {
        // Must come before the direction test, because the regional indicators that form flags
        // would otherwise count as left-to-right letters.
        if (isEmojiCodePoint(cp))
            continue;
        switch (QChar::direction(cp)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        // Isolates can nest, so a depth is counted; one left unclosed hides the rest of the text.
        case QChar::DirFSI: ++isolates; break;
        // A closing mark without an opening one must not take the depth below zero, or later
        // letters would be ignored.
        case QChar::DirPDI: isolates = std::max(0, isolates - 1); break;
        case QChar::DirL:
            if (isolates == 0)
                return Qt::LeftToRight;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0)
                return Qt::RightToLeft;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

Qt::LayoutDirection paragraphDirection(const QString& text, Qt::LayoutDirection fallback)
{
    return firstStrongDirection(text).value_or(fallback);
}

} // namespace orv
