/*
 * Shows the dialogs that create, edit and delete report templates, each inside a responsive modal.
 * The two form dialogs share a base that watches the cubit: a submit starts an operation there,
 * every state change comes back through onState(), and the form then shows progress, shows the
 * failure in its banner, or closes with a success message. Operations the dialog does not own are
 * left out of this. refresh() rewrites texts, errors and busy state from the present fields and
 * cubit state, so it can run at any time once the widgets exist. The delete dialog touches no
 * cubit and just returns the answer.
 */
#include "features/medical_reports/presentation/widgets/template_dialogs.h"

#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/widgets/report_form_parts.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QPlainTextEdit>

namespace orv {

namespace {

constexpr int kFormWidth = 460;
constexpr int kConfirmWidth = 400;
constexpr int kButtonHeight = 44;

QString css(const QColor& c) { return c.name(QColor::HexArgb); }

const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Caps the content at `width` and lets the minimum shrink with the window, keeping 48 pixels free.
// With a width of 460, a window of 1200 gives a minimum of 460 and a window of 400 gives 352.
void fitWidth(QWidget* content, QWidget* host, int width)
{
    content->setMaximumWidth(width);
    content->setMinimumWidth(qMin(width, host->window()->width() - 48));
}

// The form inside a scroll area as tall as the form, so that a window too
// short for it scrolls the form instead of squeezing its fields.
class FormScroller : public QScrollArea {
public:
    explicit FormScroller(QWidget* form)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        // Copies the form's limits once, so fitWidth() must have run on the form before it is
        // wrapped.
        setMaximumWidth(form->maximumWidth());
        setMinimumWidth(form->minimumWidth());
        setWidget(form);
        // Taking the form turned its filling on, which would square the
        // card's rounded corners.
        form->setAutoFillBackground(false);
        form->installEventFilter(this);
    }
    // Wrapped labels make the form's height depend on its width, so the height is asked for at the
    // width the form will have. The plain hint stays as the lower bound.
    QSize sizeHint() const override
    {
        const QWidget* form = widget();
        const int w = std::max(form->minimumWidth(), form->sizeHint().width());
        const int h = form->hasHeightForWidth() ? form->heightForWidth(w) : form->sizeHint().height();
        return {w, std::max(h, form->sizeHint().height())};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A message appearing under a field: the modal sizes itself again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The scroll area watches its widget through this same filter, so events have to be passed
        // on for its own resizing to work.
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

// ---- TemplateDialogField

TemplateDialogField::TemplateDialogField(bool multiLine, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Exactly one of the two inputs is created, and the other methods choose by testing line_.
    // Both send their changes through the same textChanged() signal, also when setText() fills
    // them.
    if (multiLine) {
        lines_ = new QPlainTextEdit(this);
        lines_->setTabChangesFocus(true);
        keepTextAtStartEdge(lines_);
        connect(lines_, &QPlainTextEdit::textChanged, this, &TemplateDialogField::textChanged);
        column->addWidget(lines_);
    } else {
        line_ = new QLineEdit(this);
        connect(line_, &QLineEdit::textChanged, this, &TemplateDialogField::textChanged);
        // Enter completes the input; it submits nothing.
        connect(line_, &QLineEdit::returnPressed, line_, [this] { line_->clearFocus(); });
        column->addWidget(line_);
    }
    restyle();
}

QWidget* TemplateDialogField::input() const { return line_ ? static_cast<QWidget*>(line_) : lines_; }
QString TemplateDialogField::text() const { return line_ ? line_->text() : lines_->toPlainText(); }

void TemplateDialogField::setText(const QString& text)
{
    if (line_)
        line_->setText(text);
    else
        lines_->setPlainText(text);
}

void TemplateDialogField::setHint(const QString& hint)
{
    if (line_)
        line_->setPlaceholderText(hint);
    else
        lines_->setPlaceholderText(hint);
}

// The early return matters because refresh() calls this on every keystroke, and restyle() would
// set the style sheet each time.
void TemplateDialogField::setError(bool error)
{
    if (error_ == error)
        return;
    error_ = error;
    restyle();
}

// Disables the input altogether, so it takes no focus or selection either, unlike a read-only
// field.
void TemplateDialogField::setEditable(bool editable) { input()->setEnabled(editable); }

void TemplateDialogField::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    QWidget* field = input();
    field->setFont(qv2Text(this, {.size = 14, .weight = weight::medium}).font(font()));
    const QString kind = line_ ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
    // Filled, a thin border, green while focused, red while in error.
    field->setStyleSheet(
        QStringLiteral("%1{background:%2;color:%3;border:1px solid %4;border-radius:10px;padding:8px 10px;}"
                       "%1:focus{border:1px solid %5;}")
            .arg(kind, css(pal.mainBg()), css(pal.text()), css(error_ ? pal.pillRed().fg : pal.border()),
                 css(error_ ? pal.pillRed().fg : QColor::fromRgba(brand::primary))));
    // Between 6 and 14 lines high, beyond which the text scrolls. With a line spacing of 20 and 16
    // + 4 + 8 = 28 around the text, that is 148 to 308 pixels.
    if (lines_) {
        const int line = QFontMetrics(field->font()).lineSpacing();
        const int chrome = 2 * 8 + 2 * 2 + 8;
        lines_->setMinimumHeight(6 * line + chrome);
        lines_->setMaximumHeight(14 * line + chrome);
    }
}

void TemplateDialogField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange ||
        e->type() == QEvent::LayoutDirectionChange)
        restyle();
}

// ---- TemplateFormDialog

TemplateFormDialog::TemplateFormDialog(TemplateCubit& cubit, QWidget* parent)
    : QWidget(parent), cubit_(&cubit), shownStatus_(cubit.state().actionStatus)
{
    markModalCard(this);
    heading_ = styledLabel(QString(), {}, this, {.wrap = true});
    banner_ = styledLabel(QString(), {}, this, {.wrap = true});
    banner_->setContentsMargins(12, 10, 12, 10);
    banner_->hide();
    // shownStatus_ started as the cubit's present status, so a success left over from earlier work
    // is no change and does not close the new dialog.
    connect(&cubit, &StateHolderBase::stateChanged, this, &TemplateFormDialog::onState);
}

// True while an operation of this dialog's own kind runs. Work started elsewhere on the same cubit
// leaves the form usable, and without a cubit nothing counts as running.
bool TemplateFormDialog::busy() const
{
    if (!cubit_)
        return false;
    const TemplateState& s = cubit_->state();
    return s.actionStatus == TemplateActionStatus::inProgress && s.lastOp && ownsOp(*s.lastOp);
}

// Creates the two buttons that refreshCommon() uses without a check, so a subclass calls this
// before its first refresh(). `into` must be a box layout, as the cast at the end relies on it.
void TemplateFormDialog::buildButtons(QLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    cancel_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] {
        // Asked at the moment of the tap, whatever look the last refresh() gave the button.
        if (busy())
            return;
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->dismiss();
    }, this);
    submit_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] {
        if (!busy())
            submit();
    }, this);
    for (Qv2RowButton* b : {cancel_, submit_}) {
        b->setFixedHeight(kButtonHeight);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    cancel_->setObjectName(QStringLiteral("templateDialogCancel"));
    submit_->setObjectName(QStringLiteral("templateDialogSubmit"));
    static_cast<QBoxLayout*>(into)->addLayout(row);
}

// The part of refresh() that both forms share: heading style, failure banner and buttons.
// Subclasses call it last, after setting their own texts.
void TemplateFormDialog::refreshCommon(const QString& submitLabel)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const AppLocalizations& l10n = texts(this);
    applyTextStyle(heading_, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    const TemplateState* s = cubit_ ? &cubit_->state() : nullptr;
    // Shown just for a failed operation of this dialog that carries an error. Once the status
    // moves on, for instance when a new attempt starts, the next refresh hides the banner.
    const bool failed = s && s->actionStatus == TemplateActionStatus::error && s->lastOp && ownsOp(*s->lastOp) &&
                        s->actionError;
    if (failed)
        banner_->setText(FailureResolver::toMessage(*s->actionError, l10n));
    banner_->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border:1px solid %3;border-radius:10px;}")
                               .arg(css(pal.pillRed().bg), css(pal.pillRed().fg), css(withOpacity(pal.pillRed().fg, 0.25))));
    applyTextStyle(banner_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = pal.pillRed().fg}));
    banner_->setVisible(failed);
    cancel_->setLabel(l10n.templateDialogCancel());
    submit_->setLabel(submitLabel);
    const bool running = busy();
    submit_->setBusy(running);
    // Cancel is dimmed and disabled while the operation runs, so the form stays open until the
    // result is in.
    setReportControlActive(cancel_, !running);
}

void TemplateFormDialog::onState()
{
    if (!cubit_)
        return;
    // A copy, not a reference, because resetAction() below changes the cubit's state while this
    // one is still in use.
    const TemplateState s = cubit_->state();
    const bool changed = s.actionStatus != shownStatus_;
    // Stored before anything is acted on, so that a nested call during resetAction() compares with
    // the new status and does not handle the same success twice.
    shownStatus_ = s.actionStatus;
    if (changed && s.lastOp && ownsOp(*s.lastOp) && s.actionStatus == TemplateActionStatus::success) {
        // Message, window and modal are all fetched while the dialog is still in place. The
        // snackbar goes to the window because the dialog is about to close, and finish() comes
        // last since nothing here may rely on the dialog after it.
        const QString message = successMessage(*s.lastOp);
        QWidget* window = this->window();
        ResponsiveModal* modal = ResponsiveModal::of(this);
        cubit_->resetAction();
        AppSnackbar::success(window, message);
        if (modal)
            modal->finish(true);
        return;
    }
    // Any other state redraws the form, including one with an unchanged status.
    refresh();
}

void TemplateFormDialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// ---- TemplateEditDialog

TemplateEditDialog::TemplateEditDialog(TemplateCubit& cubit, std::optional<MedicalReportTemplate> existing,
                                       QWidget* parent)
    : TemplateFormDialog(cubit, parent), existing_(std::move(existing))
{
    setObjectName(QStringLiteral("TemplateEditDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(6);
    column->addWidget(heading_);
    column->addSpacing(12);
    titleLabel_ = styledLabel(QString(), {}, this);
    column->addWidget(titleLabel_);
    title_ = new TemplateDialogField(false, this);
    column->addWidget(title_);
    titleError_ = styledLabel(QString(), {}, this, {.wrap = true});
    column->addWidget(titleError_);
    column->addSpacing(8);
    bodyLabel_ = styledLabel(QString(), {}, this);
    column->addWidget(bodyLabel_);
    body_ = new TemplateDialogField(true, this);
    column->addWidget(body_);
    bodyError_ = styledLabel(QString(), {}, this, {.wrap = true});
    column->addWidget(bodyError_);
    column->addSpacing(6);
    column->addWidget(banner_);
    column->addSpacing(10);
    buildButtons(column);
    // The fields are filled before their signals are connected, so this sets off no refresh() on a
    // half-built dialog.
    if (existing_) {
        title_->setText(existing_->title);
        body_->setText(existing_->body);
    }
    // The guard gets the inputs themselves and a way to ask whether a save is running.
    LeaveGuard::forTextFields(this, {title_->input(), body_->input()}, [this] { return busy(); });
    // Once messages show, they follow the typing.
    connect(title_, &TemplateDialogField::textChanged, this, &TemplateEditDialog::refresh);
    connect(body_, &TemplateDialogField::textChanged, this, &TemplateEditDialog::refresh);
    // Comes last because it touches every widget made above, the buttons included.
    refresh();
}

QString TemplateEditDialog::successMessage(TemplateOp op) const
{
    return op == TemplateOp::update ? texts(this).templateUpdated() : texts(this).templateCreated();
}

// Turns the error messages on for good, shows them through refresh(), and stops if title or body
// is blank. From then on refresh() follows the typing, so a message goes away as soon as its field
// has text.
void TemplateEditDialog::save()
{
    showErrors_ = true;
    refresh();
    if (title_->text().trimmed().isEmpty() || body_->text().trimmed().isEmpty())
        return;
    // Takes the caret out of the form before the operation starts.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    TemplateCubit* c = cubit();
    if (!c)
        return;
    // An update needs an id; a template without one is stored as a new one. Spaces count as blank
    // in the check, yet the body is sent exactly as typed, while the title loses its outer spaces:
    // "  Knee MRI " becomes "Knee MRI".
    if (existing_ && existing_->id)
        c->updateTemplate(body_->text(), *existing_->id, title_->text().trimmed());
    else
        c->createTemplate(body_->text(), title_->text().trimmed());
}

void TemplateEditDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    heading_->setText(existing_ ? l10n.templateDialogEditHeading() : l10n.templateDialogNewHeading());
    styleReportFieldLabel(titleLabel_, l10n.templateDialogTitleLabel());
    styleReportFieldLabel(bodyLabel_, l10n.templateDialogBodyLabel());
    title_->setHint(l10n.templateDialogTitleHint());
    body_->setHint(l10n.templateDialogBodyHint());
    // Before the first attempt to save showErrors_ is false, so an untouched empty form shows no
    // errors.
    const bool titleMissing = showErrors_ && title_->text().trimmed().isEmpty();
    const bool bodyMissing = showErrors_ && body_->text().trimmed().isEmpty();
    title_->setError(titleMissing);
    body_->setError(bodyMissing);
    styleReportInlineError(titleError_, l10n.templateDialogTitleMissing(), titleMissing);
    styleReportInlineError(bodyError_, l10n.templateDialogBodyMissing(), bodyMissing);
    refreshCommon(l10n.templateDialogSave());
}

// ---- TemplateFromSampleDialog

TemplateFromSampleDialog::TemplateFromSampleDialog(TemplateCubit& cubit, QWidget* parent)
    : TemplateFormDialog(cubit, parent)
{
    setObjectName(QStringLiteral("TemplateFromSampleDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(6);
    column->addWidget(heading_);
    explanation_ = styledLabel(QString(), {}, this, {.wrap = true});
    column->addWidget(explanation_);
    column->addSpacing(12);
    label_ = styledLabel(QString(), {}, this);
    column->addWidget(label_);
    sample_ = new TemplateDialogField(true, this);
    LeaveGuard::forTextFields(this, {sample_->input()}, [this] { return busy(); });
    column->addWidget(sample_);
    sampleError_ = styledLabel(QString(), {}, this, {.wrap = true});
    column->addWidget(sampleError_);
    // Progress row with spinner and text, hidden until refresh() finds the operation running.
    progress_ = new QWidget(this);
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 4, 0, 4);
    progressRow->setSpacing(8);
    auto* spinner = new Qv2Spinner(14, 2, progress_);
    spinner->setColor(QColor::fromRgba(brand::primary));
    progressRow->addWidget(spinner);
    progressText_ = styledLabel(QString(), {}, progress_, {.wrap = true});
    progressRow->addWidget(progressText_, 1);
    progress_->hide();
    column->addWidget(progress_);
    column->addWidget(banner_);
    column->addSpacing(10);
    buildButtons(column);
    connect(sample_, &TemplateDialogField::textChanged, this, &TemplateFromSampleDialog::refresh);
    refresh();
}

// The operation is ignored because this dialog has one outcome to report, a new template.
QString TemplateFromSampleDialog::successMessage(TemplateOp) const { return texts(this).templateCreated(); }

// Follows the same steps as TemplateEditDialog::save(): errors on, refresh, stop when blank, then
// start. The sample goes out untrimmed, and progress comes back through onState().
void TemplateFromSampleDialog::submitSample()
{
    showErrors_ = true;
    refresh();
    if (sample_->text().trimmed().isEmpty())
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (TemplateCubit* c = cubit())
        c->createFromSample(sample_->text());
}

void TemplateFromSampleDialog::refresh()
{
    const AppLocalizations& l10n = texts(this);
    heading_->setText(l10n.templateFromSampleHeading());
    explanation_->setText(l10n.templateFromSampleExplanation());
    applyTextStyle(explanation_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}));
    styleReportFieldLabel(label_, l10n.templateFromSampleLabel());
    sample_->setHint(l10n.templateFromSampleLabel());
    const bool missing = showErrors_ && sample_->text().trimmed().isEmpty();
    sample_->setError(missing);
    styleReportInlineError(sampleError_, l10n.templateFromSampleMissing(), missing);
    const bool running = busy();
    // The sample is locked while it is being worked on, and the same flag shows the progress row.
    // Both are undone by the refresh after a failure, so the text is still there for another
    // attempt.
    sample_->setEditable(!running);
    progressText_->setText(l10n.templateFromSampleProgress());
    applyTextStyle(progressText_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    progress_->setVisible(running);
    refreshCommon(l10n.templateFromSampleSubmit());
}

// ---- TemplateDangerButton

TemplateDangerButton::TemplateDangerButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
}

void TemplateDangerButton::setLabel(QString label)
{
    label_ = std::move(label);
    update();
}

void TemplateDangerButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor fill = pal.pillRed().fg;
    // darker(110) divides the colour's brightness by 1.1, so a value of 220 becomes 200 under the
    // pointer.
    paintBox(p, QRectF(rect()), 10, hovered() ? fill.darker(110) : fill);
    paintRow(p, this, QRectF(rect()),
             {RowPiece::text(label_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = QColor(Qt::white)}))});
}

// ---- TemplateDeleteConfirm

TemplateDeleteConfirm::TemplateDeleteConfirm(QWidget* parent) : ReportQuestionCard(parent)
{
    setObjectName(QStringLiteral("TemplateDeleteConfirm"));
    auto* icon = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        // Looked up at each paint, so the tile follows a theme change with the repaint that
        // setTexts() asks for.
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        // An inset of 14 on each side of the 52 pixel tile leaves 24 for the glyph.
        paintBox(p, QRectF(r), 14, red.bg);
        paintIcon(p, QStringLiteral("trash-2"), QRectF(r).adjusted(14, 14, -14, -14), red.fg);
    }, this);
    icon->setFixedSize(52, 52);
    // Both buttons do no more than finish the modal with an answer, false here and true for the
    // red one; deleting is up to whoever awaits it.
    cancel_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] {
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->finish(false);
    }, this);
    delete_ = new TemplateDangerButton([this] {
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->finish(true);
    }, this);
    cancel_->setFixedHeight(kButtonHeight);
    delete_->setFixedHeight(kButtonHeight);
    // build() needs both buttons, and refresh() sets their labels, which fixes the order of these
    // steps.
    build(icon, cancel_, delete_);
    refresh();
}

void TemplateDeleteConfirm::refresh()
{
    const AppLocalizations& l10n = texts(this);
    setTexts(l10n.templateDeleteHeading(), l10n.templateDeleteText());
    cancel_->setLabel(l10n.templateDialogCancel());
    delete_->setLabel(l10n.templateDeleteConfirm());
}

// ---- entry points

QCoro::Task<> showTemplateEditDialog(QWidget* context, TemplateCubit& cubit,
                                     std::optional<MedicalReportTemplate> existing)
{
    // The builder is a local of the coroutine, so it and its captures live on while the modal is
    // open. The template is captured by value, which frees the dialog from the caller's object.
    QPointer<TemplateCubit> held(&cubit);
    ResponsiveModal::Builder builder = [held, existing](QWidget* host) -> QWidget* {
        auto* dialog = new TemplateEditDialog(*held, existing, host);
        fitWidth(dialog, host, kFormWidth);
        // Wrapping moves the dialog from the host into the scroll area, so the scroller is what
        // the host receives as its child.
        auto* scroller = new FormScroller(dialog);
        scroller->setParent(host);
        return scroller;
    };
    (void)co_await showResponsiveModal<bool>(context, builder);
}

// The modal's answer is dropped, since the dialog has already announced its success by the time it
// closes.
QCoro::Task<> showTemplateFromSampleDialog(QWidget* context, TemplateCubit& cubit)
{
    QPointer<TemplateCubit> held(&cubit);
    ResponsiveModal::Builder builder = [held](QWidget* host) -> QWidget* {
        auto* dialog = new TemplateFromSampleDialog(*held, host);
        fitWidth(dialog, host, kFormWidth);
        auto* scroller = new FormScroller(dialog);
        scroller->setParent(host);
        return scroller;
    };
    (void)co_await showResponsiveModal<bool>(context, builder);
}

// Gives true for delete and false for Cancel, and the type leaves room for no answer at all. An
// optional that holds false still counts as true in a plain condition, so callers have to test the
// value inside.
QCoro::Task<std::optional<bool>> showTemplateDeleteConfirm(QWidget* context)
{
    ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
        auto* dialog = new TemplateDeleteConfirm(host);
        fitWidth(dialog, host, kConfirmWidth);
        // Handed over without a FormScroller, as this short card has no fields to squeeze.
        return dialog;
    };
    co_return co_await showResponsiveModal<bool>(context, builder);
}

} // namespace orv
