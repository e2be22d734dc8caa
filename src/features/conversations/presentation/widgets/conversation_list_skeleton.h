#pragma once
#include "core/widgets/qv2_widgets/qv2_shimmer.h"

namespace orv {

// The inbox while it waits for its first snapshot: rows shaped like
// conversation rows (avatar, name and preview bars, the end's time bar)
// under the shimmer.
class ConversationListSkeleton : public Qv2Shimmer {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 66;

    explicit ConversationListSkeleton(int rows, QWidget* parent = nullptr);
    int rowCount() const { return rows_; }
    QSize sizeHint() const override { return {348, rows_ * kRowHeight}; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void layoutShapes();

    int rows_;
};

} // namespace orv
