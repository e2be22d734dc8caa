/*
 * Builds the scrolled page shared by the referral tabs and switches it between loading, error and
 * content. showSection() picks the section and, while there is no page yet, calls the deriving
 * class's buildPage(); in there startPage() has to come first, because the add calls need its page
 * and column, and finishPage() last. A list is refreshed by asking keepListShape() first; only on
 * a false answer is it emptied with clearList() and refilled from addListHeading() down. Boxes
 * stack in the order they are added.
 */
#include "features/referral_kit/presentation/entry/referral_kit_tab.h"

#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace orv {

// Sets up just the scroll area. buildPage() is pure virtual and cannot reach the deriving class
// during this constructor, so the page waits for the first showSection().
ReferralTabFrame::ReferralTabFrame(Place place, QWidget* parent) : QWidget(parent), place_(place)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
}

void ReferralTabFrame::openComposer()
{
    composing_ = true;
    rebuild();
}

// Clearing the flag does not always remove the composer: wantsComposer() still asks for one on a
// writable tab whose content shows no referrals.
void ReferralTabFrame::closeComposer()
{
    composing_ = false;
    rebuildLater();
}

bool ReferralTabFrame::showSection(ReferralLoadStatus list, bool noneListed)
{
    section_ = sectionOf(list == ReferralLoadStatus::loading, list == ReferralLoadStatus::failure, noneListed);
    // buildPage() has to set errorBox_ itself, since startPage() makes only the loading box and
    // both are used right below.
    if (!page_)
        buildPage();
    loadingBox_->setVisible(section_ == Section::loading);
    errorBox_->setVisible(section_ == Section::error);
    return section_ == Section::content;
}

void ReferralTabFrame::rebuildLater()
{
    QMetaObject::invokeMethod(this, [self = QPointer<ReferralTabFrame>(this)] {
        if (self)
            self->rebuild();
    }, Qt::QueuedConnection);
}

// Loading and failure count only while nothing is listed. A reload with 3 referrals on show gives
// content, so the list stays up even if that reload fails; the same reload with none listed gives
// loading, then error.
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

// placeComposer() looks up this widget's index in the column and inserts the composer there, so
// the gap marks the position as well as the spacing.
void ReferralTabFrame::addComposerGap()
{
    composerGap_ = new QWidget(page_);
    composerGap_->setFixedHeight(20);
    pageColumn_->addWidget(composerGap_);
}

void ReferralTabFrame::addListBox()
{
    listBox_ = new QWidget(page_);
    listColumn_ = new QVBoxLayout(listBox_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    pageColumn_->addWidget(listBox_);
}

QWidget* ReferralTabFrame::addEmptyState(const QString& icon, const EmptyLook& look, const QString& title,
                                         const QString& line)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    empty_ = new QWidget(page_);
    auto* box = new QVBoxLayout(empty_);
    box->setContentsMargins(look.margins);
    box->setSpacing(10);
    // The paint callback runs long after pal is gone, so it captures its own copy of the colour.
    const QColor muted = pal.mutedLight();
    auto* mark = new Qv2HoverBox([muted, icon](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icon, QRectF(r), muted);
    }, empty_);
    mark->setFixedSize(look.iconSize, look.iconSize);
    box->addWidget(mark, 0, Qt::AlignHCenter);
    emptyTitle_ = styledLabel(title, qv2Text(this, {.size = 14, .weight = weight::bold, .color = &Qv2Palette::heading}), empty_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    box->addWidget(emptyTitle_);
    emptyLine_ = styledLabel(line, qv2Text(this, {.size = look.lineSize, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.5}), empty_);
    emptyLine_->setWordWrap(true);
    emptyLine_->setAlignment(Qt::AlignCenter);
    box->addWidget(emptyLine_);
    pageColumn_->addWidget(empty_);
    return mark;
}

void ReferralTabFrame::finishPage()
{
    // Takes up the spare height so the boxes stay at the top of a tall viewport; a box appended
    // after this would land below the stretch.
    pageColumn_->addStretch(1);
    scroll_->setWidget(page_);
}

bool ReferralTabFrame::keepListShape(const QStringList& shape, bool spinning)
{
    refreshSpinning_ = spinning;
    if (shape == listShape_) {
        static_cast<Qv2RefreshControl*>(refreshControl_)->setLoading(refreshSpinning_);
        return true;
    }
    // The shape is stored before the list is refilled, so a false answer obliges the caller to
    // rebuild: the next call with the same shape answers true.
    listShape_ = shape;
    return false;
}

// Widgets left in the list are deleted with their children, so cards to be reused have to be taken
// out first with ReferralCardShelf::lift().
void ReferralTabFrame::clearList()
{
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() waits for the event loop; hiding keeps the old widget from showing
            // among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    placed_.clear();
}

void ReferralTabFrame::addListHeading(const QString& title, qsizetype count)
{
    auto* headingBox = new QWidget(listBox_);
    auto* headingRow = new QHBoxLayout(headingBox);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    heading_ = styledLabel(title.toUpper() + numberSeparator(locale()) + NumLocalization::toLocalized(qint64(count), locale()),
                           qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = &Qv2Palette::navText, .letterSpacing = 1.2}),
                           headingBox);
    headingRow->addWidget(heading_, 1);
    auto* refresh = new Qv2RefreshControl(refreshList_, headingBox);
    // A new control starts from the flag that keepListShape() stored, so that call has to come
    // before this one.
    refresh->setLoading(refreshSpinning_);
    refreshControl_ = refresh;
    headingRow->addWidget(refresh);
    listColumn_->addWidget(headingBox);
    listColumn_->addSpacing(14);
}

} // namespace orv
