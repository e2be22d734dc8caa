#pragma once
#include <QString>

namespace orv {

// Whether a text reads right to left: its first strong character is
// right-to-left, as the Unicode rule gives a paragraph its direction, so an
// English sentence naming an Arabic patient still reads left to right. What
// an isolate holds is skipped; a text without a strong character reads RTL.
bool isRtlText(const QString& text);

// Whether a text holds a code point that needs the colour-emoji font.
bool hasEmoji(const QString& text);

// A text as the sheet engine can lay it out: lone surrogates become U+FFFD,
// line feeds become line separators, tabs spaces, and other control
// characters are dropped.
QString sheetSafeText(const QString& text);

} // namespace orv
