#pragma once
#include "core/theme/qv2_palette.h"

#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;

namespace orv {

class Qv2CountChip;

// A dot, the label in capitals style, an optional count chip, a line to
// the end and an optional trailing control.
class Qv2SectionHeader : public QWidget {
    Q_OBJECT
public:
    struct Count {
        qint64 value;
        Qv2PillColor pill;
    };

    Qv2SectionHeader(Qv2Color dot, QString label, std::optional<Count> count, int topPadding,
                     QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setCount(std::optional<Count> count);
    QLabel* labelWidget() const { return label_; }
    Qv2CountChip* countChip() const { return chip_; }
    QWidget* line() const { return line_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();

    Qv2Color dotColor_;
    QWidget* dot_;
    QLabel* label_;
    QWidget* chipGap_;
    Qv2CountChip* chip_;
    QWidget* line_;
    std::optional<Count> count_;
};

} // namespace orv
