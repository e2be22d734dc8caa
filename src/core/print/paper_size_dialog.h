#pragma once
#include "core/print/paper_size.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class Qv2Hover;

// One of the two sizes: a page thumbnail in the sheet's proportion, the
// size and what it is for. The border turns mint under the pointer.
class PaperOption : public QWidget {
    Q_OBJECT
public:
    PaperOption(PaperSize size, std::function<void()> onTap, QWidget* parent = nullptr);
    PaperSize size() const { return size_; }
    bool hovered() const;
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    PaperSize size_;
    std::function<void()> onTap_;
    bool hovered_ = false;
    QWidget* thumbnail_;
    QLabel* label_;
    QLabel* caption_;
};

// The one-time question of which paper the sheets print on. A tap on an
// option closes it with that size; Cancel, the barrier and Escape with none.
class PaperSizeDialog : public QWidget {
    Q_OBJECT
public:
    explicit PaperSizeDialog(QWidget* parent = nullptr);

    PaperOption* option(PaperSize size) const { return size == PaperSize::a4 ? a4_ : a5_; }
    Qv2Hover* cancelButton() const { return cancel_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void choose(std::optional<PaperSize> size);

    QLabel* title_;
    QLabel* subtitle_;
    PaperOption* a5_;
    PaperOption* a4_;
    Qv2Hover* cancel_;
};

QCoro::Task<std::optional<PaperSize>> showPaperSizeDialog(QWidget* context);

// The paper of a print: the remembered size, else the question while the
// calling view is still shown; only a tapped size is saved. None means the
// caller stops without a word.
QCoro::Task<std::optional<PaperSize>> resolvePaperSize(QWidget* view, PaperSizeService& service);

} // namespace orv
