/*
 * Draws a patient's reports as a scrolling page of cards, rebuilt whole from the report holder's
 * state. The tab takes the holder from its scope, listens for state changes and, on each one,
 * replaces the old page with a spinner, an error with a retry, or the content. Nothing is patched
 * in place: a card gets its report and busy flag when it is made, and a change reaches the screen
 * through a new card. Presses on the cards and the compose button lead to openComposer, which
 * hands the report and patient data to the composer; the tab itself changes no report.
 */
#include "features/medical_reports/presentation/widgets/medical_report_tab.h"

#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/widgets/medical_report_composer.h"
#include "features/medical_reports/presentation/widgets/report_form_parts.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/report_composer_controls.h"

#include "core/json/service_time.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace orv {

namespace {

// Texts follow the widget's own locale, so a caller must look them up again after a locale change;
// the cards and the tab do so in changeEvent.
const AppLocalizations& medicalReportTabTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A small pill: an optional icon and a text in the pill's colours.
class Badge final : public QWidget {
public:
    // The colours come as a pointer to a palette method, not as finished values, so each paint
    // asks the palette of that moment.
    Badge(QString icon, QString text, Qv2Pill (Qv2Palette::*colours)() const, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), text_(std::move(text)), colours_(colours)
    {
        // Presses fall through to the card below, which would otherwise have dead spots under its
        // badges.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(22);
    }
    QString text() const { return text_; }
    QSize sizeHint() const override
    {
        // The extra width is 18 around the text, and with an icon 12 for it and 4 for the gap, so
        // 34. A text 40 wide gives a badge of 58 without an icon and 74 with one. Change these
        // together with the pieces in paintEvent.
        const int w = QFontMetrics(style().font(font())).horizontalAdvance(text_) + (icon_.isEmpty() ? 18 : 34);
        return {w, 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Pill pill = (Qv2Palette::of(this).*colours_)();
        paintBox(p, QRectF(rect()), 11, pill.bg);
        RowPieces pieces;
        if (!icon_.isEmpty()) {
            pieces.push_back(RowPiece::icon(icon_, 12, pill.fg));
            pieces.push_back(RowPiece::gap(4));
        }
        TextStyle s = style();
        s.color = pill.fg;
        pieces.push_back(RowPiece::text(text_, s));
        paintRow(p, this, QRectF(rect()), pieces);
    }

private:
    // Shared by sizeHint and paintEvent, so the text is measured in the font it is drawn with; the
    // colour is added only when painting.
    TextStyle style() const { return qv2Text(this, {.size = 11.5, .weight = weight::bold}); }
    QString icon_;
    QString text_;
    Qv2Pill (Qv2Palette::*colours_)() const;
};

} // namespace

// ---- MedicalReportCard

MedicalReportCard::MedicalReportCard(MedicalReport report, std::function<void()> onOpen, bool busy, QWidget* parent)
    : Qv2Hover(parent), report_(std::move(report)), onOpen_(std::move(onOpen)), busy_(busy)
{
    setObjectName(QStringLiteral("MedicalReportCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    title_ = styledLabel(QString(), {}, this, {.wrap = true, .startEdge = true, .passClicks = true});
    column->addWidget(title_);
    badges_ = new QWidget(this);
    badges_->setAttribute(Qt::WA_TransparentForMouseEvents);
    new WrapLayout(6, badges_);
    badges_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(badges_);
    row->addLayout(column, 1);
    // The ring and the icon both sit in the row, but refresh shows just one of them, and the
    // layout gives a hidden widget no room.
    ring_ = new Qv2Spinner(18, 2, this);
    ring_->setColor(QColor::fromRgba(brand::primary));
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    icon_ = new ReportIcon(20, false, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    date_ = nullptr;
    // busy_ does not change during the card's life, so the tap handler is chosen once here. The
    // tab makes a new card when the busy state changes.
    if (busy_) {
        setOnTap({});
    } else {
        setOnTap([this] {
            if (onOpen_)
                onOpen_();
        });
    }
    refresh();
}

// Reads the texts back from the live children of the badge row. Badge has no Q_OBJECT, so
// dynamic_cast picks it out; the date label is a child too and is passed over.
QStringList MedicalReportCard::badgeTexts() const
{
    QStringList out;
    for (QObject* child : badges_->children())
        if (auto* b = dynamic_cast<Badge*>(child))
            out << b->text();
    return out;
}

QString MedicalReportCard::dateText() const { return date_ ? date_->text() : QString(); }

void MedicalReportCard::refresh()
{
    const AppLocalizations& l10n = medicalReportTabTexts(this);
    // At most two lines, cut with an ellipsis.
    const QFont titleFont = qv2Text(this, {.size = 14.5, .weight = weight::bold}).font(font());
    // Takes off both margins, the row spacing and the icon: a card 400 wide leaves 400 - 64 = 336
    // for the title. Below 184 the floor of 120 applies. The numbers repeat the constructor's
    // layout and must change with it.
    const int width = std::max(120, this->width() - 16 - 16 - 12 - 20);
    title_->setText(wrapTextLines(report_.title, titleFont, width, 2).join(QLatin1Char('\n')));
    applyTextStyle(title_, qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = &Qv2Palette::heading}));

    // Old badges are deleted at once, not later, so badgeTexts never finds them beside the new
    // ones. The layout item is separate from its widget and has to be deleted as well.
    while (QLayoutItem* item = badges_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The date label was among the widgets just deleted; without this reset dateText would read a
    // dangling pointer when the new date does not parse.
    date_ = nullptr;
    const bool isSigned = report_.status == ReportStatus::signed_;
    badges_->layout()->addWidget(isSigned ? new Badge(QStringLiteral("badge-check"), l10n.reportBadgeSigned(),
                                                      &Qv2Palette::pillPaid, badges_)
                                          : new Badge(QStringLiteral("pencil"), l10n.reportBadgeDraft(),
                                                      &Qv2Palette::pillAmber, badges_));
    badges_->layout()->addWidget(new Badge(QString(),
                                           report_.language == ReportLanguage::ar ? l10n.reportBadgeArabic()
                                                                                  : l10n.reportBadgeEnglish(),
                                           &Qv2Palette::neutralChip, badges_));
    // A creation time that does not parse adds no label, so date_ stays null and dateText returns
    // an empty string.
    if (const std::optional<QDateTime> created = parseServiceTime(QStringView(report_.createdAt))) {
        date_ = styledLabel(QString(), {}, badges_, {.passClicks = true});
        date_->setText(DateTimeLocalization::toLocalized(*created, locale(), u"d MMM yyyy"));
        applyTextStyle(date_, qv2Text(this, {.size = 12, .weight = weight::medium, .color = &Qv2Palette::muted}));
        // The same height as a badge, so the date lines up with the pills beside it.
        date_->setFixedHeight(22);
        badges_->layout()->addWidget(date_);
    }
    ring_->setVisible(busy_);
    icon_->setVisible(!busy_);
    // The header keeps icon_ as a plain QWidget, so this cast relies on the constructor putting a
    // ReportIcon there.
    static_cast<ReportIcon*>(icon_)->setIcon(isSigned ? QStringLiteral("share-2") : QStringLiteral("pencil"));
    setCursor(busy_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void MedicalReportCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // A busy card takes no presses, so it does not light up under the pointer either.
    const bool hot = hovered() && !busy_;
    // Half a pixel in on each side keeps a thin border inside the widget instead of half cut off
    // at its edge.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, hot ? pal.hover() : pal.card(), pal.cardBorder());
}

void MedicalReportCard::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// ---- MedicalReportComposeButton

MedicalReportComposeButton::MedicalReportComposeButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
{
    setObjectName(QStringLiteral("reportTabCompose"));
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    // Both values only ask for a repaint as they move. The widget's geometry stays as it is, so
    // hovering and pressing do not disturb the layout around it.
    hover_ = new AnimatedValue(this, 0, 140, QEasingCurve::OutQuad, [this](double) { update(); });
    scale_ = new AnimatedValue(this, 1, 110, QEasingCurve::OutCubic, [this](double) { update(); });
    setFixedHeight(44);
}

QSize MedicalReportComposeButton::sizeHint() const
{
    const QFont f = qv2Text(this, {.size = 14, .weight = weight::extraBold}).font(font());
    // Text width plus 17 for the icon, 8 for the gap and 44 for the rounded ends: a text 150 wide
    // gives 219. The icon and gap must match the row drawn in paintEvent.
    return {QFontMetrics(f).horizontalAdvance(medicalReportTabTexts(this).reportTabCompose()) + 17 + 8 + 44, 44};
}

void MedicalReportComposeButton::hoverStateChange()
{
    hover_->animateTo(hovered() ? 1 : 0);
    scale_->animateTo(pressed() ? 0.96 : 1.0);
    update();
}

void MedicalReportComposeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const QPointF c = r.center();
    // Moves the origin to the centre, scales, and moves back, so the pill shrinks evenly. At 0.96
    // a pill 200 wide is drawn 192 wide, 4 in from each side; scaling alone would pull it towards
    // the top left corner.
    p.translate(c);
    p.scale(scale_->value(), scale_->value());
    p.translate(-c);
    const QColor fill = blendColors(QColor::fromRgba(brand::primary), QColor::fromRgba(brand::primaryDark), hover_->value());
    paintBox(p, r, r.height() / 2, fill);
    paintRow(p, this, r,
             {RowPiece::icon(QStringLiteral("sparkles"), 17, Qt::white), RowPiece::gap(8),
              RowPiece::text(medicalReportTabTexts(this).reportTabCompose(),
                             qv2Text(this, {.size = 14, .weight = weight::extraBold, .color = QColor(Qt::white)}))});
}

// ---- MedicalReportTab

MedicalReportTab::MedicalReportTab(MedicalReportScope& scope, qint64 patientId, std::optional<qint64> currentVisitId,
                                   std::optional<qint64> historyVisitId, bool readOnly, QString patientName,
                                   std::optional<int> patientAge, std::optional<QString> patientGender,
                                   QWidget* parent)
    : QWidget(parent), bloc_(scope.bloc()), patientId_(patientId), currentVisitId_(currentVisitId),
      historyVisitId_(historyVisitId), readOnly_(readOnly), patientName_(std::move(patientName)),
      patientAge_(patientAge), patientGender_(std::move(patientGender))
{
    setObjectName(QStringLiteral("MedicalReportTab"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_);
    // bloc_ is a QPointer and does not own the holder; the scope does. The connection asks for a
    // full rebuild on each state change, and the call below draws the first page without waiting
    // for one.
    if (bloc_)
        connect(bloc_.data(), &StateHolderBase::stateChanged, this, &MedicalReportTab::rebuild);
    rebuild();
}

QList<MedicalReport> MedicalReportTab::shownReports(const MedicalReportState& s) const
{
    // The history visit wins over the current one. With current visit 7 and history visit 3, only
    // reports of visit 3 are listed; with neither, all the patient's reports are.
    const std::optional<qint64> shown = historyVisitId_ ? historyVisitId_ : currentVisitId_;
    if (!shown)
        return s.reports;
    QList<MedicalReport> out;
    for (const MedicalReport& r : s.reports)
        if (r.visitId == *shown)
            out << r;
    return out;
}

QString MedicalReportTab::caption() const { return caption_ ? caption_->text() : QString(); }
QString MedicalReportTab::countText() const { return count_ ? count_->text() : QString(); }
QString MedicalReportTab::emptyTitle() const { return emptyTitle_ ? emptyTitle_->text() : QString(); }
QString MedicalReportTab::emptyHint() const { return emptyHint_ ? emptyHint_->text() : QString(); }

void MedicalReportTab::openComposer(std::optional<MedicalReport> existing)
{
    MedicalReportComposerArgs args;
    args.patientId = patientId_;
    // The current visit comes first, then the visit of the report being opened. A new report
    // without a current visit would get 0; the compose button is not offered in that case.
    args.visitId = currentVisitId_.value_or(existing ? existing->visitId : 0);
    // Moved only after visitId has been read from it.
    args.existing = std::move(existing);
    args.patientName = patientName_;
    args.patientAge = patientAge_;
    args.patientGender = patientGender_;
    args.readOnly = readOnly_;
    // The returned task is not awaited, so this method does not wait for the composer to close.
    showMedicalReportComposer(this, std::move(args));
}

void MedicalReportTab::rebuild()
{
    const AppLocalizations& l10n = medicalReportTabTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    QPalette own = palette();
    // Setting a different colour makes Qt send a PaletteChange, which changeEvent turns into a
    // nested rebuild. The recursion ends once the colour is already the one in place.
    own.setColor(QPalette::Window, pal.mainBg());
    setPalette(own);
    // Without a holder a default state stands in, so the code below needs no further null checks.
    const MedicalReportState s = bloc_ ? bloc_->state() : MedicalReportState{};

    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // deleteLater, because a rebuild can start from a press on something in the old page, and that
    // widget must outlive its own handler. The members pointing into the page are cleared below
    // for the same reason: the old widgets are on their way out.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    page_ = new QWidget;
    page_->setAutoFillBackground(false);
    compose_ = nullptr;
    error_ = nullptr;
    caption_ = count_ = emptyTitle_ = emptyHint_ = nullptr;
    cards_.clear();

    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    // The spinner is only for when there are no reports at all. During a reload with reports at
    // hand the cards stay on screen, and a failed reload keeps them too, since the error branch
    // has the same condition.
    const bool waiting = (s.listStatus == ReportLoadStatus::loading || s.listStatus == ReportLoadStatus::initial) &&
                         s.reports.isEmpty();
    if (waiting) {
        section_ = Section::loading;
        auto* ring = new Qv2Spinner(26, 3, page_);
        ring->setColor(QColor::fromRgba(brand::primary));
        column->addStretch(1);
        column->addWidget(ring, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (s.listStatus == ReportLoadStatus::failure && s.reports.isEmpty()) {
        section_ = Section::error;
        const qint64 patient = patientId_;
        // The retry keeps a guarded pointer and a copy of the id, so a press after the holder has
        // gone does nothing.
        QPointer<MedicalReportBloc> bloc = bloc_;
        error_ = new Qv2ErrorState(std::nullopt, l10n.reportTabLoadError(), l10n.reportTabLoadError(), [bloc, patient] {
            if (bloc)
                bloc->add(MedicalReportListRefreshed{patient});
        }, page_);
        column->addStretch(1);
        column->addWidget(error_, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else {
        section_ = Section::content;
        const bool history = historyVisitId_.has_value();
        const QList<MedicalReport> shown = shownReports(s);
        // Depends on the current visit, not on the one in view, so the button also shows beside a
        // history visit while a current one exists.
        if (!readOnly_ && currentVisitId_) {
            compose_ = new MedicalReportComposeButton([this] { openComposer(std::nullopt); }, page_);
            column->addWidget(compose_, 0, Qt::AlignHCenter);
            column->addSpacing(6);
        }
        if (!shown.isEmpty()) {
            auto* header = new QHBoxLayout;
            header->setSpacing(6);
            caption_ = styledLabel(QString(), {}, page_, {.passClicks = true});
            caption_->setText((history ? l10n.reportTabCaptionHistory() : l10n.reportTabCaption()).toUpper());
            applyTextStyle(caption_, qv2Text(this, {.size = 11.5, .weight = weight::extraBold, .color = &Qv2Palette::muted,
                                                    .letterSpacing = 0.6}));
            caption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            count_ = styledLabel(QString(), {}, page_, {.passClicks = true});
            // The localized digits carry left-to-right marks, which would
            // turn "· N" around in a right-to-left header without a mark of
            // its own in front.
            const QString mark = isRightToLeft() ? QString(QChar(0x200F)) : QString();
            count_->setText(mark + numberSeparator(locale()).trimmed() + u' ' +
                            StringLocalization::toLocalized(QString::number(shown.size()), locale()));
            applyTextStyle(count_, qv2Text(this, {.size = 11.5, .weight = weight::extraBold, .color = &Qv2Palette::muted}));
            header->addWidget(caption_);
            header->addWidget(count_);
            header->addStretch(1);
            column->addLayout(header);
            for (const MedicalReport& report : shown) {
                // At most one report is busy at a time by this state; its card gets the ring and
                // the rest stay open to presses.
                const bool busy = s.busyReportId && *s.busyReportId == report.id;
                // The report is captured by value, since the list it comes from ends with this
                // method while the card lives on.
                auto* card = new MedicalReportCard(report, [this, report] { openComposer(report); }, busy, page_);
                cards_ << card;
                column->addWidget(card);
            }
            // Takes up the spare height, so a few cards stay at the top instead of spreading out.
            column->addStretch(1);
        } else {
            // One part of the spare height goes above and two below, at the end of this branch:
            // 300 spare puts the message 100 down, a little above the middle.
            column->addStretch(1);
            auto* tile = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
                p.setRenderHint(QPainter::Antialiasing);
                paintIcon(p, QStringLiteral("file-check-2|file-check"), QRectF(r), Qv2Palette::of(this).mutedLight());
            }, page_);
            tile->setFixedSize(44, 44);
            column->addWidget(tile, 0, Qt::AlignHCenter);
            emptyTitle_ = styledLabel(QString(), {}, page_, {.wrap = true, .passClicks = true});
            emptyTitle_->setAlignment(Qt::AlignCenter);
            emptyTitle_->setText(history ? l10n.reportTabEmptyHistory() : l10n.reportTabEmpty());
            applyTextStyle(emptyTitle_, qv2Text(this, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}));
            column->addWidget(emptyTitle_);
            if (!history) {
                emptyHint_ = styledLabel(QString(), {}, page_, {.wrap = true, .passClicks = true});
                emptyHint_->setAlignment(Qt::AlignCenter);
                emptyHint_->setText(l10n.reportTabEmptyHint());
                applyTextStyle(emptyHint_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
                column->addWidget(emptyHint_);
            }
            column->addStretch(2);
        }
    }
    scroll_->setWidget(page_);
    scroll_->viewport()->setAutoFillBackground(false);
    // Restored only after the new page is in place, as the range depends on it. The bar limits the
    // value to its range, so a shorter page simply ends at its bottom.
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(scrolled);
}

void MedicalReportTab::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts, digits and label colours are fixed when the page is built, so a new language or
    // palette needs a new page. The scroll position carries over.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
