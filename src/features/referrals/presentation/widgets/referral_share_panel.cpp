/*
 * Lets the user pick which visits and files go with a referral. The panel holds no selection of
 * its own: setInput stores the visits together with callbacks that answer what is selected or
 * expanded, and rebuild makes every tile anew from them. Clicks on tiles, file rows and checkboxes
 * only call back to the owner, so a changed mark shows once the owner calls setInput again. Tiles
 * read the state while they are built and copy the callbacks they need, because an old tile may
 * still be running one when it is replaced.
 */
#include "features/referrals/presentation/widgets/referral_share_panel.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/attachments/attachment_kind.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orv {

namespace {

QColor accent() { return QColor::fromRgba(brand::primary); }

// A line read in the page's direction: a date or count opened by a
// left-to-right mark, or a Latin title, would otherwise make an Arabic line
// read left to right (its place is the label's start edge).
QString inPageDirection(const QString& text, const QWidget* w)
{
    // U+200F is the invisible right-to-left mark; placed first, it sets the direction of the whole
    // line. Empty text stays empty.
    return w->layoutDirection() == Qt::RightToLeft && !text.isEmpty() ? QChar(0x200F) + text : text;
}

// Whole wins over partial when both answer yes, and a missing callback counts as no.
ReferralTriCheckbox::Mark visitMark(const Visit& visit, const ReferralShareInput& in)
{
    if (in.isWhole && in.isWhole(visit))
        return ReferralTriCheckbox::Mark::ticked;
    if (in.isPartial && in.isPartial(visit))
        return ReferralTriCheckbox::Mark::partial;
    return ReferralTriCheckbox::Mark::none;
}

} // namespace

// One file has its own phrase without a digit; other counts, zero included, put localized digits
// before the suffix.
QString referralFileCountText(int count, const QLocale& locale)
{
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    if (count == 1)
        return l10n.referralShareOneFile();
    return StringLocalization::toLocalized(QString::number(count), locale) + l10n.referralShareFilesSuffix();
}

// ---- ReferralTriCheckbox

ReferralTriCheckbox::ReferralTriCheckbox(int side, Mark mark, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), mark_(mark)
{
    setFixedSize(side, side);
    setOnTap(std::move(onTap));
    // A visit shared in part reads as ticked: some of it goes.
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleChecked(this, mark != Mark::none);
}

void ReferralTriCheckbox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // Half the 1.5 stroke is kept inside the widget: a side of 20 gives a box of 18.5 with corner
    // radius 5.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const double radius = width() / 4.0;
    if (mark_ == Mark::none) {
        paintBox(p, box, radius, Qt::transparent, hovered() ? accent() : pal.outlineBtnBorder(), 1.5);
        return;
    }
    paintBox(p, box, radius, accent(), accent(), 1.5);
    const QRectF markBox = QRectF(rect()).adjusted(3, 3, -3, -3);
    paintIcon(p, mark_ == Mark::ticked ? icons::check() : QStringLiteral("minus"), markBox, Qt::white);
}

// ---- ReferralFileRow

ReferralFileRow::ReferralFileRow(const Visit& visit, const VisitAttachment& file, const ReferralShareInput& in,
                                 QWidget* parent)
    : Qv2Hover(parent), fileId_(file.id), picture_(isImageAttachment(file.fileName, file.mimeType))
{
    // parent is read for colours, text style and locale, so it must not be null.
    const Qv2Palette pal = Qv2Palette::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    const bool selected = in.isFileSelected && in.isFileSelected(visit.id, file.id);
    // Everything is captured by copy: the callback may lead to setInput, which replaces the input
    // while this row, waiting for deletion, is still in the call.
    const auto toggle = [visit, id = file.id, cb = in.onToggleFile] {
        if (cb)
            cb(visit, id);
    };
    // The row and its box share one action, so a click beside the box toggles the file as well.
    setOnTap(toggle);
    box_ = new ReferralTriCheckbox(18, selected ? ReferralTriCheckbox::Mark::ticked : ReferralTriCheckbox::Mark::none,
                                   toggle, this);
    row->addWidget(box_);
    const QString iconName = picture_ ? QStringLiteral("image") : QStringLiteral("file-text");
    auto* icon = new Qv2HoverBox([iconName, color = pal.muted()](QPainter& p, const QRect& r, bool, bool) {
        paintIcon(p, iconName, QRectF(r), color);
    }, this);
    icon->setObjectName(picture_ ? QStringLiteral("PictureIcon") : QStringLiteral("DocumentIcon"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFixedSize(16, 16);
    row->addWidget(icon);
    name_ = elidedLabel(file.fileName, qv2Text(parent, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::text}), this);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name_, 1);
    // The box draws no text, so a screen reader needs the file name from here.
    box_->setAccessibleName(file.fileName);
    // Pictures and PDF files get a view button; other rows hold back its 26 pixels at the end
    // instead.
    if (picture_ || isPdfAttachment(file.fileName, file.mimeType)) {
        auto* view = new Qv2HoverBox([color = pal.muted()](QPainter& p, const QRect& r, bool hovered, bool) {
            paintIcon(p, QStringLiteral("eye"), QRectF(r).adjusted(5, 5, -5, -5), hovered ? accent() : color);
        }, this);
        view->setObjectName(QStringLiteral("ViewFile"));
        view->setFixedSize(26, 26);
        view->setToolTip(AppLocalizations::of(parent->locale()).referralShareView());
        view->setOnTap([visit, file, cb = in.onViewFile] {
            if (cb)
                cb(visit, file);
        });
        view_ = view;
        row->addWidget(view);
    } else {
        row->addSpacing(26);
    }
}

// ---- ReferralVisitTile

ReferralVisitTile::ReferralVisitTile(const Visit& visit, bool current, const ReferralShareInput& in, QWidget* parent)
    : QWidget(parent), visitId_(visit.id)
{
    const Qv2Palette pal = Qv2Palette::of(parent);
    const AppLocalizations& l10n = AppLocalizations::of(parent->locale());
    const ReferralTriCheckbox::Mark mark = visitMark(visit, in);
    tinted_ = mark != ReferralTriCheckbox::Mark::none;
    // Starts at the end opposite the target, so a freshly built ticked tile fades in from 0 to 1
    // and an unticked one runs from 1 to 0.
    tint_ = new AnimatedValue(this, tinted_ ? 0 : 1, 140, QEasingCurve::OutCubic, [this](double) { update(); });
    tint_->animateTo(tinted_ ? 1 : 0);
    const bool hasFiles = !visit.attachments.isEmpty();
    // A visit without files stays closed even if its id is marked as expanded.
    const bool expanded = hasFiles && in.isExpanded && in.isExpanded(visit.id);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const auto toggleVisit = [visit, cb = in.onToggleVisit] {
        if (cb)
            cb(visit);
    };
    const auto toggleExpanded = [id = visit.id, cb = in.onToggleExpanded] {
        if (cb)
            cb(id);
    };
    box_ = new ReferralTriCheckbox(20, mark, toggleVisit, this);
    row->addWidget(box_, 0, Qt::AlignTop);

    textBlock_ = new Qv2Hover(this);
    textBlock_->setObjectName(QStringLiteral("VisitText"));
    // The text opens or closes the file list when there is one; without files it toggles the visit
    // like the box does.
    textBlock_->setOnTap(hasFiles ? std::function<void()>(toggleExpanded) : std::function<void()>(toggleVisit));
    auto* text = new QVBoxLayout(textBlock_);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    QString visitName;
    if (current) {
        visitName = l10n.referralShareThisVisit();
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* dot = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(accent());
            p.drawEllipse(QRectF(r));
        }, textBlock_);
        // The dot and title let clicks fall through to the text block, whose tap action covers the
        // whole area.
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        dot->setFixedSize(6, 6);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        title_ = elidedLabel(l10n.referralShareThisVisit(),
                             qv2Text(parent, {.size = 13, .weight = weight::bold, .color = accent()}), textBlock_);
        title_->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(title_, 1);
        text->addLayout(line);
    } else {
        QString title = DateTimeLocalization::toLocalized(visit.createdAt, parent->locale(), u"d MMM");
        // A title of blanks counts as none, leaving the date without a separator.
        const QString own = visit.title.value_or(QString()).trimmed();
        // On an Arabic page the mark keeps the separator between the date and a
        // Latin title instead of beyond the title.
        if (!own.isEmpty())
            title += inPageDirection(numberSeparator(parent->locale()), parent) + own;
        visitName = title;
        title_ = elidedLabel(title, qv2Text(parent, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::text}), textBlock_);
        title_->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->addWidget(title_);
    }
    // An older visit without files gets no second line; only the current one says that there is
    // nothing yet.
    std::optional<QString> second;
    if (hasFiles)
        second = referralFileCountText(int(visit.attachments.size()), parent->locale());
    else if (current)
        second = l10n.referralShareNothingYet();
    if (second) {
        subtitle_ = styledLabel(inPageDirection(*second, textBlock_),
                                qv2Text(parent, {.size = 11.5, .weight = weight::medium, .color = &Qv2Palette::muted}),
                                textBlock_, {.startEdge = true, .passClicks = true});
        text->addWidget(subtitle_);
    }
    row->addWidget(textBlock_, 1);
    // The panel is made again in a new language, so the names follow it.
    box_->setAccessibleName(visitName);

    if (hasFiles) {
        // The callback tests chevron_ because the animation is set going before the chevron
        // exists.
        auto* turn = new AnimatedValue(this, expanded ? 0 : 1, 180, QEasingCurve::OutCubic, [this](double) {
            if (chevron_)
                chevron_->update();
        });
        turn->animateTo(expanded ? 1 : 0);
        auto* chevron = new Qv2HoverBox([turn, color = pal.muted()](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            // Moving the origin to the centre makes the icon turn about its middle: 0 leaves it
            // pointing down, 0.5 gives 90 degrees and 1 turns it up.
            p.translate(QRectF(r).center());
            p.rotate(180 * turn->value());
            const QRectF box(-9, -9, 18, 18);
            paintIcon(p, icons::chevronDown(), box, color);
        }, this);
        chevron->setObjectName(QStringLiteral("VisitChevron"));
        labelIcon(chevron, [chevron] { return AppLocalizations::of(chevron->locale()).expandTooltip(); });
        chevron->setFixedSize(26, 26);
        chevron->setOnTap(toggleExpanded);
        chevron_ = chevron;
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);

    // Rows exist only in an open tile, so opening one takes a rebuild with a new answer from
    // isExpanded.
    if (expanded) {
        auto* files = new QVBoxLayout;
        // Indented at the start side; a layout's margins do not follow the direction.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // 32 is the checkbox's 20 plus the row spacing of 12, which lines the files up under the
        // visit's text.
        files->setContentsMargins(rtl ? 0 : 32, 2, rtl ? 32 : 0, 0);
        files->setSpacing(0);
        for (const VisitAttachment& file : visit.attachments) {
            auto* fileRow = new ReferralFileRow(visit, file, in, this);
            rows_ << fileRow;
            files->addWidget(fileRow);
        }
        column->addLayout(files);
    }
}

void ReferralVisitTile::paintEvent(QPaintEvent*)
{
    // The tint reaches 8 percent opacity at 1, so halfway it is 4 percent; at 0 nothing is drawn
    // and the panel's card shows through.
    const double t = tint_->value();
    if (t <= 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), withOpacity(accent(), 0.08 * t));
}

// ---- ReferralSharePanel

ReferralSharePanel::ReferralSharePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReferralSharePanel"));
    column_ = new QVBoxLayout(this);
    // One pixel on each side keeps tiles and dividers off the border that the panel paints itself.
    column_->setContentsMargins(1, 1, 1, 1);
    column_->setSpacing(0);
}

void ReferralSharePanel::setInput(ReferralShareInput input)
{
    // Stored before the rebuild, and kept for changeEvent, which builds again from the same input.
    input_ = std::move(input);
    rebuild();
}

void ReferralSharePanel::rebuild()
{
    // A click inside a tile may lead here: the old tiles go once it returns.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The tiles listed here are now waiting for deletion, so no pointer to them may stay behind.
    tiles_.clear();
    caption_ = nullptr;
    // Recorded with each build so that changeEvent can tell a new look from a repeated event.
    builtDark_ = Qv2Palette::of(this).isDark();
    builtLocale_ = locale();
    const Qv2Palette pal = Qv2Palette::of(this);
    const auto divider = [this, &pal] {
        auto* line = new QWidget(this);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, pal.divider());
        line->setPalette(p);
        column_->addWidget(line);
    };
    QList<Visit> current;
    QList<Visit> others;
    // Order within each group follows the input: ids 7, 9, 8 with 9 as the current visit give 9 on
    // top, then 7 and 8. Without a current id every visit lands among the others.
    for (const Visit& visit : input_.visits)
        (input_.currentVisitId && visit.id == *input_.currentVisitId ? current : others) << visit;
    for (const Visit& visit : current) {
        auto* tile = new ReferralVisitTile(visit, true, input_, this);
        tiles_ << tile;
        column_->addWidget(tile);
    }
    if (!others.isEmpty()) {
        // The line above the caption only makes sense with a tile over it.
        if (!current.isEmpty())
            divider();
        caption_ = new QLabel(AppLocalizations::of(locale()).referralSharePastVisits().toUpper(), this);
        caption_->setObjectName(QStringLiteral("PastVisitsCaption"));
        caption_->setTextFormat(Qt::PlainText);
        caption_->setContentsMargins(12, 6, 12, 6);
        caption_->setAutoFillBackground(true);
        QPalette p = caption_->palette();
        p.setColor(QPalette::Window, pal.compCardBg());
        caption_->setPalette(p);
        applyTextStyle(caption_,
                       qv2Text(this, {.size = 10.5, .weight = weight::bold, .color = &Qv2Palette::muted, .letterSpacing = 0.6}));
        column_->addWidget(caption_);
        for (qsizetype i = 0; i < others.size(); ++i) {
            // Dividers stand between tiles, so three past visits get two.
            if (i > 0)
                divider();
            auto* tile = new ReferralVisitTile(others[i], false, input_, this);
            tiles_ << tile;
            column_->addWidget(tile);
        }
    }
    update();
}

void ReferralSharePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // The half-pixel inset keeps the one-pixel border line inside the widget and on whole pixels.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, pal.card(), pal.cardBorder(), 1);
}

void ReferralSharePanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LocaleChange && e->type() != QEvent::PaletteChange)
        return;
    // Polishing sends palette changes too: build again only for a new look.
    const bool dark = Qv2Palette::of(this).isDark();
    // rebuild updates both recorded values, so a further event for the same look stops here.
    if (dark == builtDark_ && locale() == builtLocale_)
        return;
    rebuild();
}

} // namespace orv
