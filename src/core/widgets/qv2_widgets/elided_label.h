#pragma once
#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QLabel>

namespace orv {

// Data on one line (a name, a title, a file name): plain text at the
// interface's start edge, cut with an ellipsis only when its row has no more
// room for it, the whole text on hover. It asks its layout for the whole
// text's width and gives way down to nothing.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(QString text, QWidget* parent);

    void setFullText(QString text);
    const QString& fullText() const { return full_; }
    bool isCut() const { return text() != full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString full_;
};

// An elided label in a style: the kit's label factory with the shape's
// elision on.
ElidedLabel* elidedLabel(const QString& text, const TextStyle& style, QWidget* parent, LabelShape shape = {});

} // namespace orv
