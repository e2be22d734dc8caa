/*
 * Draws placeholder rows by handing the shimmer base a list of rounded shapes. The shapes depend
 * on width and layout direction, so they are rebuilt when either changes; a palette change only
 * swaps the two colours.
 */
#include "features/conversations/presentation/widgets/conversation_list_skeleton.h"

#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include <QEvent>

namespace orv {

namespace {
constexpr double kSkeletonPadX = 14;
constexpr double kPadY = 10;
constexpr double kSkeletonAvatar = 46;
constexpr double kSkeletonGap = 12;
} // namespace

// The colours are read from the parent because this widget is not yet built when the base
// arguments are evaluated.
ConversationListSkeleton::ConversationListSkeleton(int rows, QWidget* parent)
    : Qv2Shimmer(WaChatColors::of(parent).shimmerBase(), WaChatColors::of(parent).shimmerHighlight(), parent),
      rows_(rows)
{
    setMinimumHeight(rows_ * kRowHeight);
    layoutShapes();
}

void ConversationListSkeleton::layoutShapes()
{
    const double w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Laid out from the start edge, mirrored in right to left.
    const auto place = [w, rtl](QRectF r) {
        // At width 348 the avatar spans 14 to 60, so mirrored it starts at 348 - 60 = 288.
        // QRectF's right edge is x plus width, so no correction by one is needed.
        return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r;
    };
    QList<Shape> shapes;
    for (int i = 0; i < rows_; ++i) {
        const double top = i * kRowHeight + kPadY;
        const double textX = kSkeletonPadX + kSkeletonAvatar + kSkeletonGap;
        shapes.append({place(QRectF(kSkeletonPadX, top, kSkeletonAvatar, kSkeletonAvatar)), 14});
        shapes.append({place(QRectF(textX, top + 6, 150, 15)), 4});
        shapes.append({place(QRectF(textX, top + 6 + 15 + 8, 90, 12)), 4});
        // The end bar is placed from the width, unlike the others, and centred on the avatar's
        // height.
        shapes.append({place(QRectF(w - kSkeletonPadX - 64, top + (kSkeletonAvatar - 22) / 2, 64, 22)), 4});
    }
    setShapes(std::move(shapes));
}

void ConversationListSkeleton::resizeEvent(QResizeEvent* e)
{
    Qv2Shimmer::resizeEvent(e);
    layoutShapes();
}

void ConversationListSkeleton::changeEvent(QEvent* e)
{
    Qv2Shimmer::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange)
        layoutShapes();
    if (e->type() == QEvent::PaletteChange) {
        const WaChatColors colors = WaChatColors::of(this);
        setColors(colors.shimmerBase(), colors.shimmerHighlight());
    }
}

} // namespace orv
