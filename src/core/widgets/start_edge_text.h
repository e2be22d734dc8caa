#pragma once

class QPlainTextEdit;

namespace orv {

// Keeps a multi-line plain-text field's lines at the page's start edge, now and
// after every later direction change, each line read in its own script's
// direction (an English line on an Arabic page still reads left to right). Qt's
// plain-text layout never mirrors its alignment, so without this an Arabic page
// shows the text at the left edge.
void keepTextAtStartEdge(QPlainTextEdit* edit);

} // namespace orv
