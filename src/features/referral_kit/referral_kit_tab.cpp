/*
 * Supplies the common page frame for referral tabs whose deriving class makes the error box,
 * composer gap and empty state itself and passes in the refresh action. The page is assembled from
 * startPage() through the boxes to finishPage(), and nothing is visible in the scroll area before
 * that last step. For later updates keepListShape() decides between touching only the refresh
 * control and a full refill, which goes through clearList() and addListHeading().
 */
#include "features/referral_kit/referral_kit_tab.h"

#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QLabel>
#include <QScrollArea>

namespace orv {

ReferralTabFrame::ReferralTabFrame(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
}

void ReferralTabFrame::rebuildLater()
{
    // Posted to the event loop, so the handler that asked for the rebuild returns before its
    // widgets can be replaced. The QPointer turns the call into nothing if the tab is gone by
    // then.
    QMetaObject::invokeMethod(this, [self = QPointer<ReferralTabFrame>(this)] {
        if (self)
            self->rebuild();
    }, Qt::QueuedConnection);
}

// With a failed load, an empty list gives error but 2 listed referrals give content, so known
// referrals are not replaced by the error box.
ReferralTabFrame::Section ReferralTabFrame::sectionOf(bool loading, bool failed, bool empty)
{
    if (loading && empty)
        return Section::loading;
    if (failed && empty)
        return Section::error;
    return Section::content;
}

void ReferralTabFrame::startPage(const QString& objectName)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    page_ = new QWidget;
    page_->setObjectName(objectName);
    // The object name selector keeps the background on the page itself instead of spreading to its
    // child widgets.
    page_->setStyleSheet(QStringLiteral("#%1{background:%2;}").arg(objectName, pal.mainBg().name(QColor::HexArgb)));
    pageColumn_ = new QVBoxLayout(page_);
    pageColumn_->setContentsMargins(20, 20, 20, 20);
    pageColumn_->setSpacing(0);

    loadingBox_ = new QWidget(page_);
    auto* loading = new QVBoxLayout(loadingBox_);
    loading->setContentsMargins(0, 60, 0, 60);
    auto* spinner = new Qv2Spinner(28, 3, loadingBox_);
    spinner->setColor(QColor::fromRgba(brand::primary));
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    pageColumn_->addWidget(loadingBox_);
}

void ReferralTabFrame::addListBox()
{
    listBox_ = new QWidget(page_);
    listColumn_ = new QVBoxLayout(listBox_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    pageColumn_->addWidget(listBox_);
}

void ReferralTabFrame::finishPage()
{
    pageColumn_->addStretch(1);
    // The scroll area takes ownership of the page here; until then it has no parent. Its layout
    // must already be set, or the page would not show.
    scroll_->setWidget(page_);
}

bool ReferralTabFrame::keepListShape(const QStringList& shape, bool spinning)
{
    refreshSpinning_ = spinning;
    if (shape == listShape_) {
        // The cast relies on refreshControl_ holding the control that addListHeading() stored.
        static_cast<Qv2RefreshControl*>(refreshControl_)->setLoading(refreshSpinning_);
        return true;
    }
    listShape_ = shape;
    return false;
}

void ReferralTabFrame::clearList()
{
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it leaves its widget alive, which is
        // why the widget is scheduled for deletion separately.
        delete item;
    }
    placed_.clear();
}

void ReferralTabFrame::addListHeading(const QString& title, qsizetype count, std::function<void()> onRefresh)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    auto* headingBox = new QWidget(listBox_);
    auto* headingRow = new QHBoxLayout(headingBox);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    // Title "Sent" with a count of 3 reads "SENT · 3", the number written in the widget's locale.
    heading_ = styledLabel(title.toUpper() + QStringLiteral(" · ") + NumLocalization::toLocalized(qint64(count), locale()),
                           qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = pal.navText(), .letterSpacing = 1.2}),
                           headingBox);
    headingRow->addWidget(heading_, 1);
    auto* refresh = new Qv2RefreshControl(std::move(onRefresh), headingBox);
    refresh->setLoading(refreshSpinning_);
    refreshControl_ = refresh;
    headingRow->addWidget(refresh);
    listColumn_->addWidget(headingBox);
    listColumn_->addSpacing(14);
}

} // namespace orv
