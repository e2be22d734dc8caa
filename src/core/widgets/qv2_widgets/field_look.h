#pragma once

class QWidget;

namespace orv {

// A text field (line or plain text edit) drawn by the box around it: no
// background, frame, padding or margin of its own, its text and placeholder
// in the theme's colours. The look is the application style sheet's, so it
// follows a theme switch by itself.
void makeBareField(QWidget* field);
// A field in a compact box of its own (8 px corners, a tighter padding; a
// combo box without its arrow, its list rows taller), by the same sheet.
void makeCompactField(QWidget* field);

} // namespace orv
