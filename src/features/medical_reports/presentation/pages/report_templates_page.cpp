/*
 * Shows the clinic's report templates as cards and lets the user create, edit and delete them.
 * TemplateCubit holds the data: the constructor subscribes to it, draws its current state and then
 * asks it to load. Each state change rebuilds the whole list area as a spinner, an error or the
 * content. User actions go to dialogs or to the cubit, and their effect returns as a new state.
 * Callbacks hold the page through a QPointer, since a dialog or click may outlast it.
 */
#include "features/medical_reports/presentation/pages/report_templates_page.h"

#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/widgets/template_dialogs.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>

namespace orv {

namespace {

// Follows the widget's locale, so texts looked up again after a locale change come out in the new
// language.
const AppLocalizations& reportTemplatesPageTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// At most `lines` lines of wrapped text, the last cut with an ellipsis.
class ClampedText : public QWidget {
public:
    ClampedText(QString text, TextStyle style, int lines, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), style_(std::move(style)), lines_(lines)
    {
        // The font comes first, because the height below is measured from it.
        setFont(style_.font(font()));
        // Ignored horizontally, so a long text cannot widen the card; the widget takes the width
        // the layout leaves and cuts the text to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Room for the full number of lines is kept even for a short or empty text: 2 lines at a
        // spacing of 17 always take 34 pixels, so cards stay equally tall.
        setFixedHeight(fontMetrics().lineSpacing() * lines_);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A screen reader reads the whole text, not the cut one painted.
        setAccessibleRoleOf(this, QAccessible::StaticText);
        setAccessibleName(text_.simplified());
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(style_.colorOr(palette().color(QPalette::WindowText)));
        const QFontMetrics fm(font());
        // Line breaks and runs of blanks become single spaces, so a body of many paragraphs fills
        // the lines as one flowing text.
        QString flat = text_.simplified();
        // Each text in its own direction (an English title in Arabic keeps
        // its full stop at its end), placed at the widget's start side.
        const bool rtlText = flat.isRightToLeft();
        // AlignAbsolute stops Qt from mirroring the alignment in a right-to-left layout. The side
        // is already chosen here from the layout direction, and mirroring it again would put the
        // text at the wrong end.
        const int flags = int(Qt::AlignAbsolute | Qt::AlignVCenter) |
                          (layoutDirection() == Qt::RightToLeft ? int(Qt::AlignRight) : int(Qt::AlignLeft)) |
                          (rtlText ? int(Qt::TextForceRightToLeft) : int(Qt::TextForceLeftToRight));
        QTextLayout layout(flat, font());
        QTextOption option;
        option.setTextDirection(rtlText ? Qt::RightToLeft : Qt::LeftToRight);
        // Breaks inside a word only when the word alone is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        // Lines may be created only between beginLayout() and endLayout(); both breaks in the loop
        // still reach endLayout().
        layout.beginLayout();
        int y = 0;
        for (int i = 0; i < lines_; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width must be set before the line's length is read, as it decides how many
            // characters fit.
            line.setLineWidth(width());
            const bool last = i == lines_ - 1;
            const int start = line.textStart();
            // Say 2 lines are allowed and the first holds 40 characters. In a text of 100, a
            // second line of 38 ends at 78, short of 100, so it is cut with an ellipsis. In a text
            // of 60 it ends at 60, nothing is left over, and it is drawn whole.
            if (last && start + line.textLength() < flat.size()) {
                // Takes everything from this line's start to the end of the text, not just the
                // part that fits, since only then does elidedText find it too long and add the
                // ellipsis.
                const QString rest = fm.elidedText(flat.mid(start), Qt::ElideRight, width());
                p.drawText(QRect(0, y, width(), fm.lineSpacing()), flags, rest);
                break;
            }
            // Trimming removes the space left at the wrap point, which would otherwise push a
            // right-aligned line away from its edge.
            p.drawText(QRect(0, y, width(), fm.lineSpacing()), flags, flat.mid(start, line.textLength()).trimmed());
            y += fm.lineSpacing();
        }
        layout.endLayout();
    }

private:
    QString text_;
    TextStyle style_;
    int lines_;
};

// "New" (primary, filled green) and "From sample" (a bordered card button).
Qv2HoverBox* actionButton(QWidget* parent, QString label, QString icon, bool primary, std::function<void()> onTap)
{
    // The painter runs long after this function has returned, so label and icon are captured by
    // value. The palette is looked up at each paint, so a theme change shows without a new button.
    auto* button = new Qv2HoverBox([parent, label, icon, primary](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(parent);
        const QColor green = QColor::fromRgba(hovered ? brand::primaryDark : brand::primary);
        if (primary)
            paintBox(p, QRectF(r), 10, green);
        else
            paintBox(p, QRectF(r), 10, hovered ? pal.hover() : pal.card(), pal.border());
        const QColor fg = primary ? QColor(Qt::white) : pal.text();
        paintRow(p, parent, QRectF(r),
                 {RowPiece::icon(icon, 16, primary ? QColor(Qt::white) : QColor::fromRgba(brand::primaryDark)),
                  RowPiece::gap(8), RowPiece::text(label, qv2Text(parent, {.size = 13.5, .weight = weight::bold, .color = fg}))});
    }, parent);
    button->setOnTap(std::move(onTap));
    button->setTapCursor(Qt::PointingHandCursor);
    button->setFixedHeight(40);
    // Measures the same pieces the painter draws, so a change to icon size, gap or font has to be
    // made in both places. The black is arbitrary: colour does not affect the width.
    const QSizeF text = measureRow(parent, {RowPiece::icon(icon, 16, Qt::black), RowPiece::gap(8),
                                            RowPiece::text(label, qv2Text(parent, {.size = 13.5, .weight = weight::bold}))});
    // Leaves 36 pixels beyond the content: a row 100.6 wide gives 100 + 36 = 136.
    button->setFixedWidth(int(text.width()) + 36);
    return button;
}

// A small bordered square showing only its icon.
Qv2HoverBox* ghostIconButton(QWidget* parent, QString icon, QString tooltip, bool danger, std::function<void()> onTap)
{
    auto* button = new Qv2HoverBox([parent, icon, danger](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(parent);
        const QColor fill = hovered ? (danger ? pal.pillRed().bg : pal.hover()) : QColor(Qt::transparent);
        paintBox(p, QRectF(r), 8, fill, pal.border());
        const QColor fg = danger ? pal.pillRed().fg : QColor::fromRgba(brand::primaryDark);
        // An inset of 8 on each side of the 32-pixel button leaves 16 pixels for the icon.
        paintIcon(p, icon, QRectF(r).adjusted(8, 8, -8, -8), fg);
    }, parent);
    button->setOnTap(std::move(onTap));
    button->setTapCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setFixedSize(32, 32);
    return button;
}

// One template in the list: title, two lines of body, and at the end either the edit and delete
// buttons, a busy ring, or nothing. A card is never updated; a state change replaces it with a new
// one.
class TemplateCard : public QWidget {
public:
    // The card starts out under the page's list area; buildContent then moves it into the scrolled
    // content.
    TemplateCard(const MedicalReportTemplate& t, bool busy, ReportTemplatesPage* page) : QWidget(page->listArea())
    {
        const Qv2Palette pal = Qv2Palette::of(page);
        const AppLocalizations& l10n = reportTemplatesPageTexts(page);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 14, 14);
        row->setSpacing(12);
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto* title = new ClampedText(t.title, qv2Text(page, {.size = 14.5, .weight = weight::bold, .color = &Qv2Palette::heading}),
                                      1, this);
        title->setObjectName(QStringLiteral("templateTitle"));
        titleRow->addWidget(title, 1);
        if (t.isGlobal()) {
            const QString text = l10n.reportTemplatesGlobal();
            const TextStyle style = qv2Text(page, {.size = 11, .weight = weight::bold, .color = pal.neutralChip().fg});
            auto* badge = new Qv2HoverBox([this, text, style](QPainter& p, const QRect& r, bool, bool) {
                paintBox(p, QRectF(r), 9, Qv2Palette::of(this).neutralChip().bg);
                paintRow(p, this, QRectF(r), {RowPiece::text(text, style)});
            }, this);
            badge->setObjectName(QStringLiteral("globalBadge"));
            // The width comes from the measured text plus 18 pixels, so a longer translation
            // widens the badge while the title beside it gives way.
            badge->setFixedSize(int(measureRow(this, {RowPiece::text(text, style)}).width()) + 18, 20);
            titleRow->addWidget(badge);
        }
        column->addLayout(titleRow);
        column->addWidget(new ClampedText(t.body, qv2Text(page, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}),
                                          2, this));
        row->addLayout(column, 1);
        // isEditable() requires both an id and a clinic, so reading *t.id below is valid, and a
        // global template gets no buttons.
        if (t.isEditable()) {
            const qint64 id = *t.id;
            // The ring takes the place of both buttons, so no second edit or delete can be started
            // from this card while one is running.
            if (busy) {
                auto* ring = new Qv2Spinner(18, 2, this);
                ring->setObjectName(QStringLiteral("cardBusy"));
                ring->setColor(QColor::fromRgba(brand::primary));
                row->addWidget(ring, 0, Qt::AlignVCenter);
            } else {
                // Becomes null when the page is destroyed, which the callbacks test before using
                // it.
                QPointer<ReportTemplatesPage> owner(page);
                // The callback holds a copy of the whole template, so the dialog opens with the
                // values this card shows even if the cubit's list has changed since.
                auto* edit = ghostIconButton(this, QStringLiteral("pencil"), l10n.reportTemplatesEditTooltip(), false,
                                             [owner, t] {
                                                 if (owner)
                                                     showTemplateEditDialog(owner, owner->cubit(), t);
                                             });
                edit->setObjectName(QStringLiteral("editTemplate"));
                auto* remove = ghostIconButton(this, QStringLiteral("trash-2"), l10n.reportTemplatesDeleteTooltip(),
                                               true, [owner, id] {
                                                   if (owner)
                                                       owner->requestDelete(id);
                                               });
                remove->setObjectName(QStringLiteral("deleteTemplate"));
                row->addWidget(edit, 0, Qt::AlignVCenter);
                row->addWidget(remove, 0, Qt::AlignVCenter);
            }
        }
        // cardFor() finds a card by this property; without an id the value is an invalid QVariant
        // and matches no id.
        setProperty("templateId", t.id ? QVariant(*t.id) : QVariant());
        setAccessibleRoleOf(this, QAccessible::ListItem);
        // The whole title, even where the painted one is cut.
        setAccessibleName(t.title.simplified());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()), 14, pal.card(), pal.cardBorder());
    }
};

// Paints the page's background under the scrolled content.
class PageSurface : public QWidget {
public:
    explicit PageSurface(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qv2Palette::of(this).mainBg());
    }
};

// Takes the width it is given up to the page's maximum.
class Column : public QWidget {
public:
    explicit Column(QWidget* parent) : QWidget(parent)
    {
        setMaximumWidth(ReportTemplatesPage::kMaxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // The page adds this column with a horizontal alignment, and Qt then gives a widget no more
    // than its hinted width. Hinting the maximum lets the column grow to it; a hint based on the
    // content would leave it narrower.
    QSize sizeHint() const override { return {ReportTemplatesPage::kMaxWidth, QWidget::sizeHint().height()}; }
};

// A coroutine, because the answer arrives only when the dialog closes. The page may be destroyed
// in the meantime, so it is held by a QPointer taken by value.
QCoro::Task<> deleteAfterConfirm(QPointer<ReportTemplatesPage> page, qint64 id)
{
    const std::optional<bool> answer = co_await showTemplateDeleteConfirm(page);
    // Only an explicit yes goes on. A dialog closed without an answer gives nullopt, which also
    // differs from true, and the page is tested again because of the wait.
    if (answer != true || !page)
        co_return;
    page->cubit().deleteTemplate(id);
}

} // namespace

// shownStatus_ is read through the member cubit_, as the parameter has been moved from by then;
// cubit_ must therefore be declared before shownStatus_. Starting from the cubit's present status
// means an outcome already there is not announced as new.
ReportTemplatesPage::ReportTemplatesPage(std::shared_ptr<TemplateCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), shownStatus_(cubit_->state().actionStatus)
{
    setObjectName(QStringLiteral("ReportTemplatesPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 0);
    auto* column = new Column(this);
    outer->addWidget(column, 1, Qt::AlignHCenter);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // Pops only when something can be popped.
    back_ = new AppBackButton(nullptr, true, 18, 36, column);
    back_->setObjectName(QStringLiteral("templatesBack"));
    header->addWidget(back_);
    title_ = new QLabel(column);
    title_->setTextFormat(Qt::PlainText);
    header->addWidget(title_, 1);
    col->addLayout(header);
    list_ = new QWidget(column);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(list_, 1);
    // Connected before load(), so no state that load() sets is missed. rebuild() in between gives
    // the page its first content from the state as it is.
    connect(cubit_.get(), &StateHolderBase::stateChanged, this, &ReportTemplatesPage::onState);
    rebuild();
    cubit_->load();
}

// The page closes the cubit it was given, so a cubit must not be shared with a widget that
// outlives the page.
ReportTemplatesPage::~ReportTemplatesPage() { cubit_->close(); }

// Searches all descendants of the list area, since the cards sit deep inside the scroll area.
// Returns nullptr when no card has the id; widgets without the property never match.
QWidget* ReportTemplatesPage::cardFor(qint64 id) const
{
    for (QWidget* w : list_->findChildren<QWidget*>()) {
        if (w->property("templateId") == QVariant(id))
            return w;
    }
    return nullptr;
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs to its end without
// anyone awaiting it.
void ReportTemplatesPage::requestDelete(qint64 id) { deleteAfterConfirm(QPointer<ReportTemplatesPage>(this), id); }

// Redraws on every state, but reports an outcome only when the action status has changed and the
// last action was a delete.
void ReportTemplatesPage::onState()
{
    // A copy, so the checks below keep working on this state even if the cubit moves on in the
    // meantime.
    const TemplateState s = cubit_->state();
    const bool changed = s.actionStatus != shownStatus_;
    // Stored before anything is shown or reset, so a further onState() compares with the status
    // handled here and does not repeat the message.
    shownStatus_ = s.actionStatus;
    rebuild();
    if (!changed || s.lastOp != TemplateOp::delete_)
        return;
    if (s.actionStatus == TemplateActionStatus::success) {
        AppSnackbar::success(this, reportTemplatesPageTexts(this).reportTemplatesDeleted());
    } else if (s.actionStatus == TemplateActionStatus::error) {
        if (s.actionError)
            AppSnackbar::error(this, FailureResolver::toMessage(*s.actionError, reportTemplatesPageTexts(this)));
    } else {
        // Neither outcome yet: returning here keeps resetAction() from wiping the status of an
        // action still under way.
        return;
    }
    // Clears the outcome once it has been reported, also for an error that came without details
    // and so showed no message.
    cubit_->resetAction();
}

// Throws away the list area's widgets and builds new ones for the current state. The title is set
// again too, as this also runs after locale and palette changes.
void ReportTemplatesPage::rebuild()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const AppLocalizations& l10n = reportTemplatesPageTexts(this);
    title_->setText(l10n.reportTemplatesTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because deleteLater() acts only when control is back in the event
            // loop. Deleting directly could destroy a button whose click led to this rebuild.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const TemplateState& s = cubit_->state();
    // The spinner and the error below appear only when there are no templates to show. A reload
    // with 5 cards on screen keeps them in view, and if it fails they stay, without an error
    // message.
    if (s.listStatus == TemplateLoadStatus::loading && s.templates.isEmpty()) {
        auto* ring = new Qv2Spinner(28, 3, list_);
        ring->setObjectName(QStringLiteral("templatesLoading"));
        ring->setColor(QColor::fromRgba(brand::primary));
        listLayout_->addWidget(ring, 1, Qt::AlignCenter);
        return;
    }
    if (s.listStatus == TemplateLoadStatus::failure && s.templates.isEmpty()) {
        const QString title = l10n.reportTemplatesLoadError();
        // Without error details the general title serves as the message too.
        const QString message = s.listError ? FailureResolver::toMessage(*s.listError, l10n) : title;
        QPointer<ReportTemplatesPage> self(this);
        auto* error = new Qv2ErrorState(pal.isDark(), title, message, [self] {
            if (self)
                self->cubit().load();
        }, list_);
        error->setObjectName(QStringLiteral("templatesError"));
        listLayout_->addWidget(error, 1);
        return;
    }
    listLayout_->addWidget(buildContent(s), 1);
}

// Builds the scrolled part: description, the two action buttons, then the cards or a hint that
// there are none. The caller adds the returned scroll area to the layout.
QWidget* ReportTemplatesPage::buildContent(const TemplateState& s)
{
    const AppLocalizations& l10n = reportTemplatesPageTexts(this);
    auto* scroll = new QScrollArea(list_);
    scroll->setObjectName(QStringLiteral("templatesContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the content as wide as the viewport, which gives the clamped texts their width; with
    // the horizontal bar off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new PageSurface(scroll);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 24);
    col->setSpacing(12);
    auto* description = new QLabel(l10n.reportTemplatesDescription(), content);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    applyTextStyle(description, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.5}));
    col->addWidget(description);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    QPointer<ReportTemplatesPage> self(this);
    auto* create = actionButton(content, l10n.reportTemplatesNew(), icons::plus(), true, [self] {
        if (self)
            showTemplateEditDialog(self, self->cubit());
    });
    create->setObjectName(QStringLiteral("newTemplate"));
    auto* fromSample = actionButton(content, l10n.reportTemplatesFromSample(), QStringLiteral("sparkles"), false, [self] {
        if (self)
            showTemplateFromSampleDialog(self, self->cubit());
    });
    fromSample->setObjectName(QStringLiteral("templateFromSample"));
    actions->addWidget(create);
    actions->addWidget(fromSample);
    actions->addStretch(1);
    col->addLayout(actions);
    col->addSpacing(4);
    if (s.templates.isEmpty()) {
        auto* empty = new QWidget(content);
        empty->setObjectName(QStringLiteral("templatesEmpty"));
        auto* e = new QVBoxLayout(empty);
        e->setContentsMargins(0, 48, 0, 0);
        e->setSpacing(8);
        auto* icon = new Qv2HoverBox([empty](QPainter& p, const QRect& r, bool, bool) {
            paintIcon(p, QStringLiteral("file-text"), QRectF(r), Qv2Palette::of(empty).mutedLight());
        }, empty);
        icon->setFixedSize(44, 44);
        e->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = styledLabel(l10n.reportTemplatesEmptyTitle(),
                                  qv2Text(this, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}), empty);
        title->setAlignment(Qt::AlignCenter);
        e->addWidget(title);
        auto* hint = styledLabel(l10n.reportTemplatesEmptyHint(),
                                 qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}), empty);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        e->addWidget(hint);
        col->addWidget(empty);
    } else {
        for (const MedicalReportTemplate& t : s.templates) {
            // The id is tested first, so a template without one is never shown as busy.
            const bool busy = t.id && s.busyTemplateId == t.id;
            auto* card = new TemplateCard(t, busy, this);
            card->setParent(content);
            col->addWidget(card);
        }
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    col->addStretch(1);
    // Called after the layout has been set on the content, as QScrollArea requires; the scroll
    // area then owns the content.
    scroll->setWidget(content);
    return scroll;
}

void ReportTemplatesPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

void ReportTemplatesPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts and label styles are set when the widgets are built, so a new language or theme needs
    // a rebuild and not just a repaint.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
