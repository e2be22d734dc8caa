#pragma once
#include <QString>

#include <optional>

namespace orv {

// The direction a paragraph takes by the Unicode rule: that of its first
// strong character, so an English sentence naming an Arabic patient reads
// left to right and an Arabic one quoting an English word right to left.
// What an isolate holds is skipped, and so are emoji (a flag is a strong
// left-to-right letter to Unicode, but no word). Nothing for a text without
// a strong character.
std::optional<Qt::LayoutDirection> firstStrongDirection(const QString& text);

// That direction, or the given one for a text without a strong character
// (digits, punctuation, nothing).
Qt::LayoutDirection paragraphDirection(const QString& text, Qt::LayoutDirection fallback);

// Whether a code point is drawn from the colour-emoji font.
bool isEmojiCodePoint(char32_t cp);

} // namespace orv
