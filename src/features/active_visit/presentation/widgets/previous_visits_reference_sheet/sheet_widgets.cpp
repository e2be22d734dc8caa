/*
 * Builds the parts inside the sheet: the header with its handle, count and chevron button, and the
 * body that shows one content widget at a time. The header turns raw mouse events into a tap, drag
 * steps and a drag end, and hands them to the callbacks it was given; it moves nothing itself. The
 * body keeps the name of its present view in view_, and setState() uses it to replace the content
 * only when the kind of view changes. A grid already shown is refilled.
 */
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/sheet_widgets.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/json_grid.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orv {

namespace {

const QColor accent() { return QColor::fromRgba(brand::primary); }

// A square tile holding one icon.
class IconTile final : public QWidget {
public:
    IconTile(QString icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 10, withOpacity(accent(), 0.10));
        // (34 - 18) / 2 = 8 centres the icon in the tile.
        paintIcon(p, icon_, QRectF(8, 8, 18, 18), accent());
    }

private:
    QString icon_;
};

// A message with an outlined retry button in the accent colour.
class ErrorState final : public QWidget {
public:
    ErrorState(bool dark, const QString& message, const QString& label, std::function<void()> retry, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("visitsTableError"));
        auto* column = new QVBoxLayout(this);
        column->addStretch(1);
        auto* text = styledLabel(message, qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                         .color = Qv2Palette(dark).text()}),
                                 this);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(10);
        auto* button = new Qv2HoverBox(
            [this, label](QPainter& p, const QRect& r, bool hovered, bool) {
                p.setRenderHint(QPainter::Antialiasing);
                // The half pixel inset keeps a 1 px outline inside the widget and on whole pixels.
                paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10,
                         hovered ? withOpacity(accent(), 0.08) : QColor(Qt::transparent), accent());
                p.setFont(qv2Text(this, {.size = 13, .weight = weight::semibold}).font(font()));
                p.setPen(accent());
                p.drawText(r, Qt::AlignCenter, label);
            },
            this);
        button->setObjectName(QStringLiteral("visitsTableRetry"));
        button->setAccessibleName(label);
        // Measured in the same style as the label is painted above, so the two must change
        // together. A 40 px label gives a 76 px button with 18 px free on each side.
        const QFontMetrics metrics(qv2Text(this, {.size = 13, .weight = weight::semibold}).font(font()));
        button->setFixedSize(metrics.horizontalAdvance(label) + 36, 36);
        button->setOnTap(std::move(retry));
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
};

} // namespace

ExpandButton::ExpandButton(bool dark, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), dark_(dark),
      turn_(new AnimatedValue(this, 0, 220, QEasingCurve::InOutCubic, [this](double) { update(); }))
{
    setObjectName(QStringLiteral("previousVisitsExpand"));
    labelIcon(this, [this] { return AppLocalizations::of(locale()).expandTooltip(); });
    setFixedSize(38, 38);
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
}

void ExpandButton::setExpanded(bool expanded)
{
    // The sheet calls this on each layout pass, also while it animates, so an unchanged state must
    // not start the turn again.
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    turn_->animateTo(expanded ? 1.0 : 0.0);
}

double ExpandButton::turn() const { return turn_->value(); }

void ExpandButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, hovered() ? pal.btnHover() : pal.hover(),
             pal.divider());
    // With the origin moved to the centre, the icon drawn from -9 to 9 turns about its own middle;
    // at a turn of 0.5 it stands at 90 degrees.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(180.0 * turn_->value());
    paintIcon(p, QStringLiteral("chevron-up"), QRectF(-9, -9, 18, 18), pal.text());
}

SheetHeader::SheetHeader(bool dark, Actions actions, QWidget* parent)
    : QWidget(parent), dark_(dark), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("previousVisitsHeader"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Equal to the kHeaderHeight by which the sheet places its divider and body; the two must
    // change together.
    setFixedHeight(71);
    setCursor(Qt::PointingHandCursor);
    const Qv2Palette pal(dark);
    auto* column = new QVBoxLayout(this);
    // The margins take 22 + 11 = 33 of the 71 px and leave exactly 38 for the expand button. The
    // drag handle is painted in the free top margin, from 9 to 14.
    column->setContentsMargins(16, 22, 16, 11);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconTile(QStringLiteral("history"), this));
    auto* title = styledLabel(AppLocalizations::of(locale()).visitPreviousVisits(),
                              qv2Text(this, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}), this);
    title->setObjectName(QStringLiteral("previousVisitsTitle"));
    row->addWidget(title);
    count_ = styledLabel(QString(), qv2Tabular(qv2Text(this, {.size = 13, .weight = weight::semibold,
                                                              .color = &Qv2Palette::muted})),
                         this);
    count_->setObjectName(QStringLiteral("previousVisitsCount"));
    count_->hide();
    row->addWidget(count_);
    row->addStretch(1);
    button_ = new ExpandButton(dark, [this] { if (actions_.tap) actions_.tap(); }, this);
    row->addWidget(button_);
    column->addLayout(row);
    // The count holds no words, so only the title is set anew here.
    reapplyOnLanguageChange(this, [this, title] { title->setText(AppLocalizations::of(locale()).visitPreviousVisits()); });
}

void SheetHeader::setRowCount(int count)
{
    // Latin digits in both languages, as the grid's own numbers.
    count_->setText(QStringLiteral("(") + QString::number(count) + QStringLiteral(")"));
    // Without rows the label is hidden, so "(0)" is not shown.
    count_->setVisible(count > 0);
}

void SheetHeader::setExpanded(bool expanded) { button_->setExpanded(expanded); }

void SheetHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF((width() - 44) / 2.0, 9, 44, 5), 2.5, Qv2Palette(dark_).divider());
}

void SheetHeader::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    dragging_ = false;
    // Global coordinates are needed because the header moves with the sheet: in local ones each
    // drag step would shift the pointer's position and falsify the next.
    pressAt_ = e->globalPosition();
    lastY_ = pressAt_.y();
    e->accept();
}

// Until the pointer has moved the drag distance up or down, nothing is reported and lastY_ stays
// at the press, so the first step carries the whole way. With a distance of 10 and a press at 500,
// a move to 495 is silent and one to 488 reports -12.
void SheetHeader::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_)
        return;
    const double y = e->globalPosition().y();
    if (!dragging_) {
        if (std::abs(y - pressAt_.y()) < QApplication::startDragDistance())
            return;
        // Stays set until the release, so moving back to the start doesn't turn the drag into a
        // tap.
        dragging_ = true;
    }
    const double dy = y - lastY_;
    lastY_ = y;
    // Purely sideways movement gives 0 and is not passed on.
    if (actions_.dragUpdate && dy != 0)
        actions_.dragUpdate(dy);
}

void SheetHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (!pressed_ || e->button() != Qt::LeftButton)
        return;
    // The flags are cleared before a callback runs, so it finds the header ready for the next
    // press. A drag ends with dragEnd alone; without one, a release outside the header does
    // nothing.
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        if (actions_.dragEnd)
            actions_.dragEnd();
    } else if (rect().contains(e->position().toPoint()) && actions_.tap) {
        actions_.tap();
    }
}

SheetBody::SheetBody(bool dark, std::function<void()> retry, TimerSource* timers, QWidget* parent)
    : QWidget(parent), dark_(dark), retry_(std::move(retry)), timers_(timers)
{
    setObjectName(QStringLiteral("previousVisitsBody"));
    auto* column = new QVBoxLayout(this);
    // The content added by showContent() fills the body edge to edge.
    column->setContentsMargins(0, 0, 0, 0);
}

void SheetBody::showContent(QWidget* content, const QString& name)
{
    // Deleted later, not at once, because the change can come from the old content itself: a tap
    // on Retry may lead here while its button is still handling the event.
    if (content_)
        content_->deleteLater();
    content_ = content;
    view_ = name;
    layout()->addWidget(content);
    content->show();
}

void SheetBody::setState(const VisitsTableState& state, const JsonTable& table)
{
    const Qv2Palette pal(dark_);
    const auto& l = AppLocalizations::of(locale());
    switch (state.status) {
    case VisitsTableStatus::initial:
    case VisitsTableStatus::loading: {
        // Initial and loading share one view, so passing from one to the other leaves the spinner
        // running.
        if (view_ == QLatin1String("loading"))
            return;
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        auto* spinner = new Qv2Spinner(22, 2.4, box);
        spinner->setColor(accent());
        column->addWidget(spinner, 0, Qt::AlignCenter);
        showContent(box, QStringLiteral("loading"));
        return;
    }
    case VisitsTableStatus::error:
        // The error view gets a copy of retry_, so a later one can be given it again. A repeated
        // error keeps the widget that is there.
        if (view_ != QLatin1String("error"))
            showContent(new ErrorState(dark_, l.visitLoadFailedTitle(), l.visitRetry(), retry_, this), QStringLiteral("error"));
        return;
    case VisitsTableStatus::loaded:
        break;
    }
    if (state.rows.isEmpty()) {
        if (view_ == QLatin1String("empty"))
            return;
        auto* text = styledLabel(l.visitNoPreviousVisits(), qv2Text(this, {.size = 13.5, .color = &Qv2Palette::muted}), this);
        text->setObjectName(QStringLiteral("visitsTableEmpty"));
        text->setAlignment(Qt::AlignCenter);
        showContent(text, QStringLiteral("empty"));
        return;
    }
    // Both checks are needed: a replaced grid lives on until the event loop deletes it, so grid_
    // may still point to it while view_ already names another view.
    if (view_ != QLatin1String("grid") || !grid_) {
        auto* grid = new JsonGrid(dark_, this, timers_);
        grid_ = grid;
        showContent(grid, QStringLiteral("grid"));
    }
    // Reached with a new grid and a kept one alike, so a reload that stays in this view changes
    // the rows without replacing the widget.
    grid_->setTable(table);
}

} // namespace orv
