/*
 * Drives one report through three phases, configure, draft and share, inside a modal card. Buttons
 * turn into bloc events through request, which remembers the id of each accepted action;
 * onActionState reacts to the outcomes of those ids alone and moves the phase on. A phase's view
 * is built on first use and then kept, so typed text survives going back and forth. All texts,
 * colours, visibility and button actions are set by the refresh methods from the current fields,
 * which makes calling them again harmless. The end of the code opens the composer and asks the
 * question before signing.
 */
#include "features/medical_reports/presentation/widgets/medical_report_composer.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/print/medical_report_print.h"
#include "features/medical_reports/presentation/widgets/report_form_parts.h"
#include "features/medical_reports/presentation/widgets/report_composer_controls.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/navigation/app_routes.h"
#include "core/router/app_router.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/api_endpoints.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QCoroFuture>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <cmath>

namespace orv {

namespace {

constexpr int kMedicalReportComposerConfirmWidth = 400;
constexpr int kPhaseFadeMs = 180;

// Reads the widget's own locale on each call, so a refresh after a language change picks up the
// new texts.
const AppLocalizations& medicalReportComposerTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor medicalReportComposerGreen() { return QColor::fromRgba(brand::primary); }

// The header's X: white on red while pressed.
class CloseControl final : public Qv2Hover {
public:
    CloseControl(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
    {
        setOnTap(std::move(onTap));
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        if (pressed())
            paintBox(p, QRectF(rect()), 10, pal.pillRed().fg);
        else if (hovered())
            paintBox(p, QRectF(rect()), 10, pal.hover());
        // The 16 pixel icon is centred in the 32 pixel square: (32 - 16) / 2 = 8 on each side.
        paintIcon(p, icons::close(), QRectF(8, 8, 16, 16), pressed() ? QColor(Qt::white) : pal.muted());
    }
};

// A template: a plus and its title on one line, cut with an ellipsis.
class TemplateChip final : public Qv2Hover {
public:
    TemplateChip(QString title, std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent), title_(std::move(title))
    {
        setOnTap(std::move(onTap));
        setFixedHeight(32);
        setToolTip(title_);
    }
    QString title() const { return title_; }
    QSize sizeHint() const override
    {
        // Measured as painted, fractions rounded up, with a little slack:
        // a title that fits is never cut.
        const double text = QFontMetricsF(style().font(font())).horizontalAdvance(title_);
        // The 40 covers the icon (14), the gap (6) and 20 for both ends; the 2 is the slack. A
        // title 100.3 wide gives 101 + 40 + 2 = 143, while one of 230 would give 272 and is held
        // at 260.
        return {std::min(int(std::ceil(text)) + 40 + 2, 260), 32};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, hovered() ? pal.hover() : pal.mainBg(),
                 pal.border());
        const QFont f = style().font(font());
        // Takes off the same 40 as sizeHint. At the 260 cap the text gets 220, and a longer title
        // ends in an ellipsis; the tooltip has it in full.
        const QString shown = QFontMetricsF(f).elidedText(title_, Qt::ElideRight, width() - 40);
        paintRow(p, this, QRectF(rect()),
                 {RowPiece::icon(icons::plus(), 14, QColor::fromRgba(brand::primaryDark)), RowPiece::gap(6),
                  RowPiece::text(shown, style())});
    }

private:
    TextStyle style() const
    {
        return qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = Qv2Palette::of(this).text()});
    }
    QString title_;
};

// The soft green box of the sent message.
class SoftGreenBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Pill paid = Qv2Palette::of(this).pillPaid();
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, paid.bg, withOpacity(paid.fg, 0.2));
    }
};

// A phase's column: its views stand under one another with the given gaps.
QVBoxLayout* phaseColumn(QWidget* view)
{
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

// Both widgets get equal stretch. When one of them is hidden the layout skips it and the other
// takes the full width, as happens with the generate button while there is no draft to go back to.
QWidget* oneRow(QWidget* parent, QWidget* a, QWidget* b)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(a, 1);
    layout->addWidget(b, 1);
    return row;
}

} // namespace

// ---- MedicalReportComposer

MedicalReportComposer::MedicalReportComposer(MedicalReportBloc& bloc, MedicalReportServices services,
                                             MedicalReportComposerArgs args, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), services_(std::move(services)), args_(std::move(args)),
      shownStatus_(bloc.state().actionStatus)
{
    markModalCard(this, {.radius = 18});
    setObjectName(QStringLiteral("MedicalReportComposer"));
    // The modal asks this guard before a click outside or Escape closes it.
    guard_ = new LeaveGuard(this, [this] { return hasUnsavedText(); }, [](const AppLocalizations& l) {
        return LeaveQuestion{l.reportComposerDiscardTitle(), l.reportComposerDiscardBody(),
                             l.reportComposerDiscardKeep(), l.reportComposerDiscardConfirm()};
    });
    // A stored report decides the language and the first phase: a signed one opens on share with
    // its link, an unsigned one on the draft. Without one the composer starts at configure, in the
    // language of the surrounding locale, which the language control can change.
    if (args_.existing) {
        const MedicalReport& r = *args_.existing;
        current_ = r;
        language_ = r.language;
        if (r.status == ReportStatus::signed_) {
            phase_ = Phase::share;
            setLink(r);
        } else {
            phase_ = Phase::draft;
        }
    } else {
        phase_ = Phase::configure;
        language_ = isArabicLocale(parent ? parent->locale() : locale()) ? ReportLanguage::ar : ReportLanguage::en;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    stage_ = new QWidget;
    auto* grid = new QGridLayout(stage_);
    grid->setContentsMargins(22, 6, 22, 22);
    scroll_->setWidget(stage_);
    // Taking the stage turned its filling on: the card shows through instead.
    stage_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    // One value drives both views: at 0.25 the new view has opacity 0.25 and the old one 0.75. The
    // effects are looked up on each step because the end of the fade removes them.
    fade_ = new AnimatedValue(this, 1, kPhaseFadeMs, QEasingCurve::InOutQuad, [this](double t) {
        if (QWidget* now = views_[int(phase_)])
            if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(now->graphicsEffect()))
                e->setOpacity(t);
        if (leaving_)
            if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(leaving_->graphicsEffect()))
                e->setOpacity(1 - t);
    });

    // The fields must exist and be filled before the phase is shown. showPhase finds this view
    // already built and does not build a second one.
    if (phase_ == Phase::draft) {
        buildDraft();
        title_->setText(current_->title);
        body_->setText(current_->body);
    }
    showPhase(phase_);
    // The outcome is handled first, as it may change the phase, the link or the busy flags that
    // refresh then draws from. The connection is made after the first phase is up, so no state
    // change meets a half-built composer.
    connect(&bloc, &StateHolderBase::stateChanged, this, [this] {
        onActionState();
        refresh();
    });
    refresh();
}

// The reset clears finished outcomes from the bloc, which lives on, so they do not linger for the
// next composer. Closing the template cubit makes a load still in flight stop at its closed check,
// since that coroutine would otherwise go on to emit.
MedicalReportComposer::~MedicalReportComposer()
{
    if (bloc_ && !bloc_->isClosed())
        bloc_->add(MedicalReportActionReset{});
    if (templates_)
        templates_->close();
}

// The bloc can serve several views, and its state holds one last action. An id missing from
// ownIds_ belongs to another view, and a state without an id, as after a reset, belongs to nobody.
bool MedicalReportComposer::owns(const MedicalReportState& s) const
{
    return s.actionRequestId && ownIds_.contains(*s.actionRequestId);
}

// True for this composer's own running action only; the buttons take their busy look and their
// missing action from it.
bool MedicalReportComposer::busy() const
{
    return bloc_ && bloc_->state().actionStatus == ReportActionStatus::inProgress && owns(bloc_->state());
}

void MedicalReportComposer::request(MedicalReportEvent event)
{
    if (!bloc_)
        return;
    // The holder drops an action asked while another runs; only a taken one
    // moves its next id on.
    const quint64 id = bloc_->nextActionRequestId();
    // The id is entered before the event is added, because the bloc emits inProgress while add
    // runs. Entered afterwards, that first state would look like another view's action.
    ownIds_.insert(id);
    bloc_->add(std::move(event));
    // If the next id was 5 and is 6 now, the action was taken as number 5. If it is still 5, the
    // event was dropped, and the id must go again, or the next view's action number 5 would pass
    // for ours. The pointer is tested again because handlers ran in between.
    if (bloc_ && bloc_->nextActionRequestId() == id)
        ownIds_.remove(id);
    refresh();
}

ReportGenerationOptions MedicalReportComposer::options() const
{
    ReportGenerationOptions o;
    // The prompt field exists once the configure view is built; until then the prompt is empty.
    o.prompt = prompt_ ? prompt_->text() : QString();
    o.language = language_;
    o.patientBackground = patientBackground_;
    o.notesBreadth = notesBreadth_;
    o.vitalsHistory = vitalsHistory_;
    o.activePrescriptions = activePrescriptions_;
    o.labResults = labResults_;
    return o;
}

std::optional<QString> MedicalReportComposer::errorText() const
{
    if (!bloc_)
        return std::nullopt;
    const MedicalReportState& s = bloc_->state();
    if (!owns(s) || s.actionStatus != ReportActionStatus::error || !s.actionError)
        return std::nullopt;
    const AppLocalizations& l10n = medicalReportComposerTexts(this);
    // Generation failures get one fixed message, whatever the cause. The test on the code catches
    // the same kind of failure when it is reported under another operation.
    if (s.lastOp == ReportOp::generate || s.actionError->code.contains(QStringLiteral("GENERATION")))
        return l10n.reportComposerGenerationFailed();
    return FailureResolver::toMessage(*s.actionError, l10n);
}

// False until the draft fields exist. Blanks alone do not count as text in either field.
bool MedicalReportComposer::draftValid() const
{
    return title_ && body_ && !title_->text().trimmed().isEmpty() && !body_->text().trimmed().isEmpty();
}

void MedicalReportComposer::setLink(const MedicalReport& report)
{
    // A missing or empty token leaves no link. The share view depends on this: with a link it
    // shows the sent message, without one the plain signed message.
    if (report.token && !report.token->isEmpty())
        publicLink_ = ApiEndpoints::medicalReportPublicView(*report.token);
    else
        publicLink_.reset();
}

void MedicalReportComposer::takeFocus()
{
    // Takes focus away from a widget inside the composer only; a focused widget elsewhere in the
    // same window keeps it.
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr)
        if (isAncestorOf(focused))
            focused->clearFocus();
}

void MedicalReportComposer::generate()
{
    // Turned on before the check, so the refresh can mark a blank prompt; the method then stops
    // without a request. From here on the message follows the field at each refresh.
    showErrors_ = true;
    refresh();
    if (!prompt_ || prompt_->text().trimmed().isEmpty())
        return;
    takeFocus();
    request(MedicalReportGenerateRequested{args_.patientId, options()});
}

void MedicalReportComposer::insertTemplateTitle(const QString& title)
{
    if (!prompt_)
        return;
    const QString t = prompt_->text();
    QString next = title;
    // A title is appended to existing text with exactly one space between: "Sick leave  " and
    // "Referral" become "Sick leave Referral". A prompt that is empty or blank is replaced as a
    // whole.
    if (!t.trimmed().isEmpty()) {
        qsizetype end = t.size();
        while (end > 0 && t.at(end - 1).isSpace())
            --end;
        next = t.left(end) + QLatin1Char(' ') + title;
    }
    // No rebuild: a prompt message that shows stays until the next one.
    prompt_->replaceText(next);
}

void MedicalReportComposer::switchTo(Phase phase)
{
    // The reset drops the error of the phase being left, which would otherwise appear in the
    // banner of the new one. The missing-field marks start afresh for the same reason.
    if (bloc_)
        bloc_->add(MedicalReportActionReset{});
    showErrors_ = false;
    showPhase(phase);
    refresh();
}

void MedicalReportComposer::persist(bool sign)
{
    if (args_.readOnly)
        return;
    showErrors_ = true;
    refresh();
    if (!draftValid())
        return;
    takeFocus();
    // The title is sent trimmed but the body exactly as typed; trimming in draftValid serves the
    // blank test alone.
    const QString title = title_->text().trimmed();
    const QString body = body_->text();
    // Kept across the request, since the answer arrives later: onActionState reads it to decide
    // whether a finished save or update is followed by a signing.
    pendingSign_ = sign;
    // Four cases. A report never stored is saved. An unchanged one is signed directly, or, for a
    // plain save, the composer just closes without a request. A changed one is updated first, so
    // the signature covers the text on screen.
    if (!current_) {
        request(MedicalReportSaveRequested{args_.patientId, args_.visitId, title, language_, body});
    } else if (current_->title == title && current_->body == body) {
        if (sign)
            request(MedicalReportSignRequested{current_->id});
        else
            closeComposer();
    } else {
        request(MedicalReportUpdateRequested{current_->id, title, body});
    }
}

void MedicalReportComposer::confirmAndSign()
{
    if (args_.readOnly)
        return;
    showErrors_ = true;
    refresh();
    // The fields are checked before the question is asked, so nobody confirms a signing that
    // cannot start. The flag stops a second tap from opening a second dialog.
    if (!draftValid() || confirming_)
        return;
    confirming_ = true;
    signAfterConfirm(this);
}

// Takes a guarded pointer because the composer can be destroyed while the dialog is open. A dialog
// closed without an answer gives none, which counts like a no. After a yes, persist checks the
// fields again and picks the request.
QCoro::Task<> MedicalReportComposer::signAfterConfirm(QPointer<MedicalReportComposer> self)
{
    auto asking = showReportSignConfirm(self);
    const std::optional<bool> answer = co_await asking;
    if (!self)
        co_return;
    self->confirming_ = false;
    if (answer && *answer)
        self->persist(true);
}

void MedicalReportComposer::print()
{
    // The report must exist, as printReport reads current_ without a test. The printing flag keeps
    // a second job from starting before the first ends.
    if (printing_ || !current_)
        return;
    printing_ = true;
    refresh();
    printReport(this);
}

QCoro::Task<> MedicalReportComposer::printReport(QPointer<MedicalReportComposer> self)
{
    // Everything the job needs is copied before the wait, so printing can go on with its own data
    // if the composer is closed meanwhile. The guarded pointer is tested before the flag is
    // cleared.
    const MedicalReportComposerArgs args = self->args_;
    const MedicalReport report = *self->current_;
    const std::optional<QString> link = self->publicLink_;
    const SheetPrinting printing = self->services_.printing;
    auto printed =
        printMedicalReport(self, args.patientAge, args.patientGender, args.patientName, report, link, printing);
    co_await printed;
    if (!self)
        co_return;
    self->printing_ = false;
    self->refresh();
}

void MedicalReportComposer::manageTemplates()
{
    if (!templates_)
        return;
    reloadAfterManage(this);
}

QCoro::Task<> MedicalReportComposer::reloadAfterManage(QPointer<MedicalReportComposer> self)
{
    // This copy keeps the cubit object alive while the templates page is open. If the composer
    // goes away in that time, its destructor closes the cubit, and the check after the wait then
    // skips the reload.
    std::shared_ptr<TemplateCubit> cubit = self->templates_;
    // The supplied opener has priority over the app's router. With neither, the future stays
    // invalid and the coroutine ends here rather than waiting on nothing.
    QFuture<std::any> closed;
    if (self->services_.openTemplates)
        closed = self->services_.openTemplates();
    else if (AppRouter* router = RootNavigator::router())
        closed = router->push(AppRoutes::reportTemplates);
    if (!closed.isValid())
        co_return;
    // Only the closing matters, not what the page hands back.
    QFuture<void> done(closed);
    co_await done;
    if (!self || !cubit || cubit->isClosed())
        co_return;
    // Started without being awaited: the cubit's state changes reach refreshChips through the
    // connection made in buildConfigure.
    cubit->load();
}

void MedicalReportComposer::closeComposer()
{
    // Inside a modal the modal does the closing. Standing alone, the composer is deleted later, so
    // the handlers further up the call stack can still finish.
    if (ResponsiveModal* modal = ResponsiveModal::of(this))
        modal->dismiss();
    else
        deleteLater();
}

bool MedicalReportComposer::hasUnsavedText() const
{
    if (args_.readOnly || phase_ == Phase::share)
        return false;
    // A prompt counts as unsaved in the draft phase too, because it is not stored with a report.
    if (prompt_ && !prompt_->text().trimmed().isEmpty())
        return true;
    // Without a stored report both are compared with an empty string, so a generated draft that
    // was never saved counts as unsaved. With "Sick note" stored, "Sick note " is no change to the
    // title, but one extra newline in the body is.
    const QString storedTitle = current_ ? current_->title : QString();
    const QString storedBody = current_ ? current_->body : QString();
    // The same rule as a save: the title counts trimmed, the body as typed.
    if (title_ && title_->text().trimmed() != storedTitle.trimmed())
        return true;
    return body_ && body_->text() != storedBody;
}

void MedicalReportComposer::requestClose()
{
    // Closing by the X goes through the same question as a click outside; closeComposer runs only
    // once the guard lets go.
    guard_->requestLeave([this] { closeComposer(); });
}

void MedicalReportComposer::onActionState()
{
    if (!bloc_)
        return;
    // A copy, not a reference: the request made below for a signing changes the bloc's state while
    // this method is still reading s.
    const MedicalReportState s = bloc_->state();
    // State changes also come from list loads, with the action status unchanged. Comparing with
    // the last status handled keeps one success from being acted on twice.
    if (!owns(s) || s.actionStatus == shownStatus_)
        return;
    shownStatus_ = s.actionStatus;
    if (s.actionStatus == ReportActionStatus::error) {
        // A failure ends a chain of save and sign; persist sets the flag anew on the next try.
        pendingSign_ = false;
        return;
    }
    if (s.actionStatus != ReportActionStatus::success || !s.lastOp)
        return;
    switch (*s.lastOp) {
    case ReportOp::generate:
        // Does nothing when the view already exists, as after a regeneration; the new draft then
        // overwrites the text in the same fields.
        buildDraft();
        if (s.lastDraft) {
            title_->setText(s.lastDraft->title);
            body_->setText(s.lastDraft->body);
        }
        showErrors_ = false;
        // Stays set from now on and reveals the regenerate button as well as the way back from
        // configure to the draft.
        generated_ = true;
        showPhase(Phase::draft);
        break;
    case ReportOp::save:
    case ReportOp::update:
        // The stored report is taken over before any signing starts. If the signing then fails, a
        // retry with unchanged text finds current_ set and asks for the signing alone, not for a
        // second save.
        if (s.lastMutated)
            current_ = s.lastMutated;
        if (!pendingSign_ || !s.lastMutated) {
            // Shown on the window rather than the composer, which closes on the next line.
            AppSnackbar::success(window(), medicalReportComposerTexts(this).reportComposerDraftSaved());
            closeComposer();
            return;
        }
        // Second half of the chain. The status is already success here, so the bloc is free to
        // take the signing, which gets an id of its own: after a save with id 5 the signing is 6,
        // and its answer ends in the sign case below.
        request(MedicalReportSignRequested{s.lastMutated->id});
        break;
    case ReportOp::sign:
        pendingSign_ = false;
        if (s.lastMutated) {
            current_ = s.lastMutated;
            setLink(*s.lastMutated);
            showPhase(Phase::share);
        }
        break;
    }
}

// ---- building

QWidget* MedicalReportComposer::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(22, 18, 16, 12);
    row->setSpacing(12);
    auto* tile = new ReportIcon(36, true, header);
    tile_ = tile;
    row->addWidget(tile);
    heading_ = styledLabel(QString(), {}, header);
    row->addWidget(heading_, 1);
    close_ = new CloseControl([this] { requestClose(); }, header);
    close_->setObjectName(QStringLiteral("reportComposerClose"));
    labelIcon(close_, [c = close_] { return AppLocalizations::of(c->locale()).modalCloseTooltip(); });
    row->addWidget(close_, 0, Qt::AlignTop);
    return header;
}

QWidget* MedicalReportComposer::buildConfigure()
{
    auto* view = new QWidget(stage_);
    auto* column = phaseColumn(view);

    auto* labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    templatesLabel_ = styledLabel(QString(), {}, view);
    labelRow->addWidget(templatesLabel_, 1);
    auto* manage = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = hovered ? QColor::fromRgba(brand::primaryDark) : medicalReportComposerGreen();
        // The label is painted rather than set, so it reads the language from manage_ at paint
        // time; refreshConfigure just calls update on the box.
        paintRow(p, manage_, QRectF(r),
                 {RowPiece::icon(QStringLiteral("settings"), 14, c), RowPiece::gap(5),
                  RowPiece::text(medicalReportComposerTexts(manage_).reportComposerManage(),
                                 qv2Text(manage_, {.size = 12.5, .weight = weight::bold, .color = c}))});
    }, view);
    manage->setOnTap([this] { manageTemplates(); });
    manage->setFixedSize(88, 26);
    manage->setObjectName(QStringLiteral("reportComposerManage"));
    manage_ = manage;
    labelRow->addWidget(manage_);
    column->addLayout(labelRow);

    chipArea_ = new QWidget(view);
    new WrapLayout(8, chipArea_);
    chipArea_->layout()->setContentsMargins(0, 2, 0, 6);
    column->addWidget(chipArea_);
    noTemplates_ = styledLabel(QString(), {}, view, {.wrap = true});
    column->addWidget(noTemplates_);
    auto* spinner = new Qv2Spinner(16, 2, view);
    spinner->setColor(medicalReportComposerGreen());
    chipSpinner_ = spinner;
    column->addWidget(chipSpinner_);

    column->addSpacing(6);
    promptLabel_ = styledLabel(QString(), {}, view);
    column->addWidget(promptLabel_);
    prompt_ = new ReportTextField(2, 4, view);
    prompt_->setObjectName(QStringLiteral("reportComposerPrompt"));
    column->addWidget(prompt_);
    promptError_ = styledLabel(QString(), {}, view, {.wrap = true});
    column->addWidget(promptError_);

    column->addSpacing(8);
    includeLabel_ = styledLabel(QString(), {}, view);
    column->addWidget(includeLabel_);
    // The order is background, vitals, prescriptions, labs. refreshConfigure pairs labels and
    // values with the toggles by index, so a change of order here must be made in both of its
    // lists too.
    const std::array<bool MedicalReportComposer::*, 4> flags{
        &MedicalReportComposer::patientBackground_, &MedicalReportComposer::vitalsHistory_,
        &MedicalReportComposer::activePrescriptions_, &MedicalReportComposer::labResults_};
    for (bool MedicalReportComposer::*flag : flags) {
        auto* toggle = new ReportToggleRow([this, flag](bool on) {
            // The toggle writes through a member pointer, so one loop serves all four flags and
            // options reads the plain fields.
            this->*flag = on;
            refresh();
        }, view);
        toggle->setOn(this->*flag);
        toggles_ << toggle;
        column->addWidget(toggle);
    }

    column->addSpacing(8);
    notesLabel_ = styledLabel(QString(), {}, view);
    column->addWidget(notesLabel_);
    notes_ = new ReportSegmented([this](int value) {
        // Segment values are the enum's own integers: setSegments in refreshConfigure casts to int
        // and this casts back.
        notesBreadth_ = VisitNotesBreadth(value);
        refresh();
    }, view);
    column->addWidget(notes_);
    column->addSpacing(8);
    languageLabel_ = styledLabel(QString(), {}, view);
    column->addWidget(languageLabel_);
    languageControl_ = new ReportSegmented([this](int value) {
        language_ = ReportLanguage(value);
        refresh();
    }, view);
    column->addWidget(languageControl_);

    column->addSpacing(8);
    configureBanner_ = new ReportErrorBanner(view);
    column->addWidget(configureBanner_);
    column->addSpacing(6);
    backToDraft_ = new ReportOutlinedButton(view);
    backToDraft_->setObjectName(QStringLiteral("reportComposerBackToDraft"));
    generate_ = new ReportPrimaryButton(view);
    generate_->setObjectName(QStringLiteral("reportComposerGenerate"));
    column->addWidget(oneRow(view, backToDraft_, generate_));

    // The composer's own template holder, loaded at once.
    if (services_.templates)
        templates_ = services_.templates();
    if (templates_) {
        connect(templates_.get(), &StateHolderBase::stateChanged, this, [this] { refreshChips(); });
        templates_->load();
    }
    return view;
}

QWidget* MedicalReportComposer::buildDraft()
{
    // Can be called from the constructor, from onActionState or from showPhase; the first call
    // builds and the later ones return the same view.
    if (views_[int(Phase::draft)])
        return views_[int(Phase::draft)];
    auto* view = new QWidget(stage_);
    // The view enters itself in views_ here because two of its callers fill the fields before
    // showPhase takes part. It stays hidden until then.
    views_[int(Phase::draft)] = view;
    view->hide();
    auto* column = phaseColumn(view);
    titleLabel_ = styledLabel(QString(), {}, view);
    column->addWidget(titleLabel_);
    title_ = new ReportTextField(1, 2, view);
    title_->setObjectName(QStringLiteral("reportComposerTitle"));
    column->addWidget(title_);
    titleError_ = styledLabel(QString(), {}, view, {.wrap = true});
    column->addWidget(titleError_);
    column->addSpacing(8);
    bodyLabel_ = styledLabel(QString(), {}, view);
    column->addWidget(bodyLabel_);
    body_ = new ReportTextField(8, 18, view);
    body_->setObjectName(QStringLiteral("reportComposerBody"));
    column->addWidget(body_);
    bodyError_ = styledLabel(QString(), {}, view, {.wrap = true});
    column->addWidget(bodyError_);
    column->addSpacing(6);
    draftBanner_ = new ReportErrorBanner(view);
    column->addWidget(draftBanner_);
    divider_ = new QWidget(view);
    divider_->setFixedHeight(1);
    divider_->setAutoFillBackground(true);
    column->addSpacing(4);
    column->addWidget(divider_);
    regenerate_ = new ReportOutlinedButton(view, true);
    regenerate_->setObjectName(QStringLiteral("reportComposerRegenerate"));
    column->addWidget(regenerate_);
    column->addSpacing(4);
    save_ = new ReportOutlinedButton(view);
    save_->setObjectName(QStringLiteral("reportComposerSave"));
    sign_ = new ReportPrimaryButton(view);
    sign_->setObjectName(QStringLiteral("reportComposerSign"));
    column->addWidget(oneRow(view, save_, sign_));
    // Once messages show, they follow the typing.
    connect(title_, &ReportTextField::textChanged, this, [this] { refresh(); });
    connect(body_, &ReportTextField::textChanged, this, [this] { refresh(); });
    if (args_.readOnly) {
        // A read-only composer still shows the text but cannot change it; persist and
        // confirmAndSign also refuse to act in that mode.
        title_->setReadOnly(true);
        body_->setReadOnly(true);
    }
    return view;
}

QWidget* MedicalReportComposer::buildShare()
{
    auto* view = new QWidget(stage_);
    auto* column = phaseColumn(view);
    column->setSpacing(14);
    sentBanner_ = new SoftGreenBox(view);
    auto* bannerRow = new QHBoxLayout(sentBanner_);
    bannerRow->setContentsMargins(14, 12, 14, 12);
    bannerRow->setSpacing(10);
    auto* chat = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icons::chat(), QRectF(r), Qv2Palette::of(sentBanner_).pillPaid().fg);
    }, sentBanner_);
    chat->setFixedSize(20, 20);
    bannerRow->addWidget(chat, 0, Qt::AlignTop);
    sentText_ = styledLabel(QString(), {}, sentBanner_, {.wrap = true});
    bannerRow->addWidget(sentText_, 1);
    column->addWidget(sentBanner_);
    shareMessage_ = styledLabel(QString(), {}, view, {.wrap = true});
    shareMessage_->setAlignment(Qt::AlignCenter);
    column->addWidget(shareMessage_);
    print_ = new ReportPrimaryButton(view);
    print_->setObjectName(QStringLiteral("reportComposerPrint"));
    done_ = new ReportOutlinedButton(view);
    done_->setObjectName(QStringLiteral("reportComposerDone"));
    // Set once here, as this action never depends on a running job; the print action is set in
    // refreshShare because it does.
    done_->setAction([this] { closeComposer(); });
    column->addWidget(oneRow(view, print_, done_));
    return view;
}

void MedicalReportComposer::showPhase(Phase phase)
{
    QWidget* old = views_[int(phase_)];
    // The test is for a real change on screen. The first phase counts as changed although phase_
    // already has its value, because its view is missing or, for a draft built in advance, still
    // hidden. Visibility is asked relative to the stage, so it holds even before the window is
    // shown.
    const bool changed = phase != phase_ || !old || !old->isVisibleTo(stage_);
    phase_ = phase;
    // A reference into views_, so the assignment below stores the new view. While a build function
    // runs the entry for configure and share is still null, which keeps refresh away from a
    // half-built view.
    QWidget*& view = views_[int(phase)];
    if (!view) {
        if (phase == Phase::configure)
            view = buildConfigure();
        else if (phase == Phase::draft)
            view = buildDraft();
        else
            view = buildShare();
    }
    // All views share cell 0,0 and so lie on top of each other, which the cross-fade needs. Each
    // one is added once and then merely shown or hidden.
    auto* grid = static_cast<QGridLayout*>(stage_->layout());
    if (grid->indexOf(view) < 0)
        grid->addWidget(view, 0, 0, Qt::AlignTop);
    if (!changed)
        return;
    // Hides a third view that an earlier fade may have left visible; the old view is handled
    // separately below.
    for (QWidget* other : views_)
        if (other && other != view && other != old)
            other->hide();
    view->show();
    view->raise();
    if (old && old != view && Motion::enabled()) {
        // The old view fades out under the new one.
        leaving_ = old;
        for (QWidget* w : {old, view}) {
            // Each view gets a fresh effect; setting it deletes the one left from a fade that was
            // cut short.
            auto* effect = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(effect);
        }
        fade_->jumpTo(0);
        fade_->animateTo(1, [this, view] {
            // The phase may have been switched back during the fade, so a view that has become the
            // current one again is not hidden. The effects are removed at the end so that the
            // views paint directly again.
            if (leaving_ && leaving_ != views_[int(phase_)])
                leaving_->hide();
            if (leaving_)
                leaving_->setGraphicsEffect(nullptr);
            leaving_.clear();
            if (view)
                view->setGraphicsEffect(nullptr);
        });
    } else if (old && old != view) {
        // With motion turned off the switch is immediate and no effects are created.
        old->hide();
    }
    // The new view usually has another height, so the size hint is announced as changed and the
    // modal lays itself out again.
    updateGeometry();
    if (ResponsiveModal* modal = ResponsiveModal::of(this))
        modal->relayout();
}

// ---- refreshing

void MedicalReportComposer::refresh()
{
    // Views that have not been built yet are skipped, so this can run in each phase. Built but
    // hidden views are refreshed as well and are up to date when they are shown again.
    refreshHeader();
    if (views_[int(Phase::configure)])
        refreshConfigure();
    if (views_[int(Phase::draft)])
        refreshDraft();
    if (views_[int(Phase::share)])
        refreshShare();
    updateGeometry();
}

void MedicalReportComposer::refreshHeader()
{
    const AppLocalizations& l10n = medicalReportComposerTexts(this);
    const bool shared = phase_ == Phase::share;
    static_cast<ReportIcon*>(tile_)->setIcon(shared ? QStringLiteral("badge-check") : QStringLiteral("sparkles"));
    heading_->setText(shared ? l10n.reportComposerSignedTitle() : l10n.reportComposerTitle());
    applyTextStyle(heading_, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = Qv2Palette::of(this).heading()}));
}

void MedicalReportComposer::refreshChips()
{
    if (!chipArea_)
        return;
    const TemplateState s = templates_ ? templates_->state() : TemplateState{};
    // The spinner shows for a first load only. On a reload the existing chips stay in view until
    // the answer comes.
    const bool loading = s.listStatus == TemplateLoadStatus::loading && s.templates.isEmpty();
    chipSpinner_->setVisible(loading);
    noTemplates_->setText(medicalReportComposerTexts(this).reportComposerNoTemplates());
    applyTextStyle(noTemplates_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = Qv2Palette::of(this).muted()}));
    // Also shown after a failed load with nothing listed; the load error itself is not displayed
    // here.
    noTemplates_->setVisible(!loading && s.templates.isEmpty());
    QStringList titles;
    for (const MedicalReportTemplate& t : s.templates)
        titles << t.title;
    QStringList shown;
    for (QWidget* chip : chips_)
        shown << static_cast<TemplateChip*>(chip)->title();
    // Chips are rebuilt only when the titles or their order changed. A refresh runs on many
    // occasions, a typed letter among them, and would otherwise destroy and recreate the chips
    // each time.
    if (titles != shown) {
        qDeleteAll(chips_);
        chips_.clear();
        for (const QString& title : titles) {
            // The title is captured by value, since the list being looped over is gone by the time
            // the chip is tapped.
            auto* chip = new TemplateChip(title, [this, title] { insertTemplateTitle(title); }, chipArea_);
            chipArea_->layout()->addWidget(chip);
            chips_ << chip;
        }
    }
    chipArea_->setVisible(!chips_.isEmpty());
    updateGeometry();
}

void MedicalReportComposer::refreshConfigure()
{
    const AppLocalizations& l10n = medicalReportComposerTexts(this);
    styleReportFieldLabel(templatesLabel_, l10n.reportComposerTemplates());
    manage_->update();
    refreshChips();
    styleReportFieldLabel(promptLabel_, l10n.reportComposerPromptLabel());
    prompt_->setHint(l10n.reportComposerPromptHint());
    // Checked on each refresh, so the message goes away once there is text, and it does not appear
    // before the first attempt to generate.
    const bool promptMissing = showErrors_ && prompt_->text().trimmed().isEmpty();
    prompt_->setError(promptMissing);
    styleReportInlineError(promptError_, l10n.reportComposerPromptMissing(), promptMissing);
    styleReportFieldLabel(includeLabel_, l10n.reportComposerInclude());
    const QStringList toggleLabels{l10n.reportComposerBackground(), l10n.reportComposerVitals(),
                                   l10n.reportComposerPrescriptions(), l10n.reportComposerLabs()};
    const std::array<bool, 4> on{patientBackground_, vitalsHistory_, activePrescriptions_, labResults_};
    for (int i = 0; i < toggles_.size(); ++i) {
        toggles_[i]->setLabel(toggleLabels[i]);
        toggles_[i]->setOn(on[size_t(i)]);
    }
    styleReportFieldLabel(notesLabel_, l10n.reportComposerNotes());
    notes_->setSegments({{int(VisitNotesBreadth::none), l10n.reportComposerNotesNone()},
                         {int(VisitNotesBreadth::recent1), l10n.reportComposerNotesThisVisit()},
                         {int(VisitNotesBreadth::recent3), l10n.reportComposerNotesLastThree()},
                         {int(VisitNotesBreadth::all), l10n.reportComposerNotesAll()}},
                        int(notesBreadth_));
    styleReportFieldLabel(languageLabel_, l10n.reportComposerLanguage());
    languageControl_->setSegments({{int(ReportLanguage::en), l10n.reportComposerEnglish()},
                                   {int(ReportLanguage::ar), l10n.reportComposerArabic()}},
                                  int(language_));
    // The bloc has one error for both views, so only the view of the current phase displays it and
    // the other banner is cleared.
    configureBanner_->setMessage(phase_ == Phase::configure ? errorText() : std::nullopt);
    const bool running = busy();
    generate_->setLabel(l10n.reportComposerGenerate(), QStringLiteral("sparkles"));
    generate_->setBusy(running, l10n.reportComposerGenerating());
    // While a request runs the button gets an empty action, so a second tap starts nothing; the
    // refresh after the answer puts the action back.
    generate_->setAction(running ? std::function<void()>() : [this] { generate(); });
    // Back points towards the start of the line: left in English, right in a right-to-left layout.
    const QString back = layoutDirection() == Qt::RightToLeft ? icons::chevronRight() : icons::chevronLeft();
    backToDraft_->setLabel(l10n.reportComposerBackToDraft(), back);
    backToDraft_->setAction(running ? std::function<void()>() : [this] { backToDraft(); });
    backToDraft_->setVisible(generated_);
}

void MedicalReportComposer::refreshDraft()
{
    const AppLocalizations& l10n = medicalReportComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    styleReportFieldLabel(titleLabel_, l10n.reportComposerTitleLabel());
    styleReportFieldLabel(bodyLabel_, l10n.reportComposerBodyLabel());
    // The fields follow the language of the report, which may differ from that of the interface:
    // an Arabic report can be written in an English app.
    title_->setReportLanguage(language_);
    body_->setReportLanguage(language_);
    title_->setHint(l10n.reportComposerTitleHint());
    body_->setHint(l10n.reportComposerBodyHint());
    const bool titleMissing = showErrors_ && title_->text().trimmed().isEmpty();
    const bool bodyMissing = showErrors_ && body_->text().trimmed().isEmpty();
    title_->setError(titleMissing);
    body_->setError(bodyMissing);
    styleReportInlineError(titleError_, l10n.reportComposerTitleMissing(), titleMissing);
    styleReportInlineError(bodyError_, l10n.reportComposerBodyMissing(), bodyMissing);
    draftBanner_->setMessage(phase_ == Phase::draft ? errorText() : std::nullopt);
    QPalette dividerPalette = divider_->palette();
    dividerPalette.setColor(QPalette::Window, pal.divider());
    divider_->setPalette(dividerPalette);
    const bool running = busy();
    const bool editable = !args_.readOnly;
    // Regeneration is offered for a draft generated in this composer, not for a stored one that
    // was merely opened.
    divider_->setVisible(generated_ && editable);
    regenerate_->setVisible(generated_ && editable);
    regenerate_->setLabel(l10n.reportComposerRegenerate(), QStringLiteral("rotate-ccw"));
    regenerate_->setAction(running ? std::function<void()>() : [this] { regenerate(); });
    save_->setLabel(l10n.reportComposerSaveDraft(), QStringLiteral("save"));
    save_->setAction(running ? std::function<void()>() : [this] { persist(false); });
    sign_->setLabel(l10n.reportComposerSignShare(), QStringLiteral("send"));
    sign_->setBusy(running);
    sign_->setAction(running ? std::function<void()>() : [this] { confirmAndSign(); });
    // The parent is the row made by oneRow, so this hides the save and sign buttons together,
    // along with the space between them.
    save_->parentWidget()->setVisible(editable);
}

void MedicalReportComposer::refreshShare()
{
    const AppLocalizations& l10n = medicalReportComposerTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    sentBanner_->setVisible(publicLink_.has_value());
    sentText_->setText(l10n.reportComposerSentOnWhatsApp());
    applyTextStyle(sentText_, qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = pal.pillPaid().fg}));
    // Exactly one of the two messages is visible, depending on whether there is a link.
    shareMessage_->setVisible(!publicLink_);
    shareMessage_->setText(l10n.reportComposerSigned());
    applyTextStyle(shareMessage_, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted}));
    print_->setLabel(l10n.reportComposerPrint(), QStringLiteral("printer"));
    print_->setBusy(printing_);
    print_->setAction(printing_ ? std::function<void()>() : [this] { print(); });
    done_->setLabel(l10n.reportComposerDone());
}

ReportErrorBanner* MedicalReportComposer::errorBanner() const
{
    // The share phase has no banner and gives null, which callers must expect.
    return phase_ == Phase::configure ? configureBanner_ : phase_ == Phase::draft ? draftBanner_ : nullptr;
}

QSize MedicalReportComposer::sizeHint() const
{
    const QWidget* host = window();
    const int windowWidth = host ? host->width() : 1000;
    const int windowHeight = host ? host->height() : 800;
    // The window's width less 48, at least 320, and never more than the maximum. A 360 wide window
    // leaves 312, which the lower limit raises to 320.
    const int w = std::min(kMaxWidth, std::max(320, windowWidth - 48));
    int content = 0;
    if (const QWidget* view = views_[int(phase_)]) {
        // The 44 is the stage's left and right margin, 22 each, so the height is asked for the
        // width the view will really get.
        const int inner = w - 44;
        // A wrapped label's own hint is taller than it needs at this width.
        content = view->hasHeightForWidth() ? view->heightForWidth(inner) : view->sizeHint().height();
    }
    // Relies on the header being the first item put in the layout by the constructor.
    const int header = layout()->itemAt(0)->sizeHint().height();
    // The 6 and 22 are the stage's top and bottom margins, and the 2 is spare room, so rounding
    // does not bring up a scroll bar.
    const int h = header + content + 6 + 22 + 2;
    // At most 86 % of the window's height: in a window 1000 high the card stops at 860 and the
    // rest of the content scrolls.
    return {w, std::min(h, int(windowHeight * 0.86))};
}

void MedicalReportComposer::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts, colours and the direction of the back arrow are written into the widgets by refresh,
    // so none of them would change by itself.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange ||
        e->type() == QEvent::LayoutDirectionChange)
        refresh();
}

// ---- opening

QCoro::Task<> showMedicalReportComposer(QWidget* context, MedicalReportComposerArgs args)
{
    // Without a scope around the context, or without a bloc in it, nothing opens and the task ends
    // at once.
    MedicalReportScope* scope = MedicalReportScope::of(context);
    MedicalReportBloc* bloc = scope ? scope->bloc() : nullptr;
    if (!bloc)
        co_return;
    QPointer<MedicalReportBloc> held(bloc);
    MedicalReportServices services = scope->services();
    // The builder owns copies of the services and arguments and a guarded pointer to the bloc, so
    // it does not depend on the scope still being there. If the bloc is gone when it runs, it
    // builds nothing.
    ResponsiveModal::Builder builder = [held, services, args](QWidget* host) -> QWidget* {
        if (!held)
            return nullptr;
        auto* composer = new MedicalReportComposer(*held, services, args, host);
        composer->setMaximumWidth(MedicalReportComposer::kMaxWidth);
        return composer;
    };
    (void)co_await showResponsiveModal<bool>(context, builder);
}

// ---- sign confirmation

ReportSignConfirm::ReportSignConfirm(QWidget* parent) : ReportQuestionCard(parent)
{
    setObjectName(QStringLiteral("ReportSignConfirm"));
    auto* tile = new ReportIcon(52, true, this);
    tile->setIcon(QStringLiteral("send"));
    keep_ = new ReportOutlinedButton(this);
    keep_->setObjectName(QStringLiteral("reportSignKeepEditing"));
    // Both buttons answer by finishing the modal, false here and true for signing; that value is
    // what showReportSignConfirm hands to its caller. Outside a modal they do nothing.
    keep_->setAction([this] {
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->finish(false);
    });
    sign_ = new ReportPrimaryButton(this);
    sign_->setObjectName(QStringLiteral("reportSignConfirm"));
    sign_->setAction([this] {
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->finish(true);
    });
    build(tile, keep_, sign_);
    refresh();
}

void ReportSignConfirm::refresh()
{
    const AppLocalizations& l10n = medicalReportComposerTexts(this);
    setTexts(l10n.reportSignConfirmTitle(), l10n.reportSignConfirmText());
    keep_->setLabel(l10n.reportSignConfirmKeepEditing(), QStringLiteral("pencil"));
    sign_->setLabel(l10n.reportSignConfirmSign(), QStringLiteral("send"));
}

QCoro::Task<std::optional<bool>> showReportSignConfirm(QWidget* context)
{
    ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
        auto* dialog = new ReportSignConfirm(host);
        dialog->setMaximumWidth(kMedicalReportComposerConfirmWidth);
        // The minimum equals the maximum of 400 when there is room, which fixes the width. In a
        // window 360 wide it drops to 312, so the card keeps 24 pixels free on each side.
        dialog->setMinimumWidth(std::min(kMedicalReportComposerConfirmWidth, host->window()->width() - 48));
        return dialog;
    };
    co_return co_await showResponsiveModal<bool>(context, builder);
}

} // namespace orv
