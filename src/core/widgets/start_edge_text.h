#pragma once

class QPlainTextEdit;
class QTextEdit;

namespace orv {

// Keeps a multi-line text field's lines at the page's start edge, now and
// after every later direction change, each line read in its own script's
// direction (an English line on an Arabic page still reads left to right). Qt's
// text layouts never mirror a field's alignment with the page, so without this
// an Arabic page shows the text at the left edge.
void keepTextAtStartEdge(QPlainTextEdit* edit);
void keepTextAtStartEdge(QTextEdit* edit);

} // namespace orv
