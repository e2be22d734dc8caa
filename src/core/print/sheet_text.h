#pragma once
#include <QString>

namespace orv {

// Whether a text holds a code point that needs the colour-emoji font.
bool hasEmoji(const QString& text);

// A text as the sheet engine can lay it out: lone surrogates become U+FFFD,
// line feeds become line separators, tabs spaces, and other control
// characters are dropped.
QString sheetSafeText(const QString& text);

} // namespace orv
