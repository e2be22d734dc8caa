/*
 * Finds out which patient a queue entry belongs to before it is checked in, and sends the answer
 * to the bloc. The modal moves between a phone search, a list of candidates, a details form and an
 * error with a retry, and setStep() rebuilds the content for the step. Choices leave as bloc
 * events; follow() reads their outcome from the loaded state, where the entry leaving mutatingIds
 * marks the end of a request and actionError marks its failure. Meanwhile busy_ holds back further
 * choices, and ended_ keeps the modal from finishing twice. placePanel() sizes the panel to its
 * content and switches between card and sheet.
 */
#include "features/queue/presentation/widgets/queue_arrive_existing_modal_v2.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/widgets/queue_modal_parts_v2.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr double kCardRadius = 22;
constexpr int kHandleHeight = 20;

const AppLocalizations& queueArriveExistingModalV2Texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// Null without a bloc or while its state is not loaded. The pointer leads into the bloc's current
// state, so use it at once and copy what must outlast the next change.
const QueueV2Loaded* queueArriveExistingModalV2LoadedOf(const QueueV2Bloc* bloc)
{
    return bloc ? std::get_if<QueueV2Loaded>(&bloc->state()) : nullptr;
}

// Tests isHidden() and not the lack of visibility, so parts of a modal that has not been shown yet
// still count. Wrapping parts are measured at the given width, the others by their size hint.
int heightAt(QWidget* w, int width)
{
    if (!w || w->isHidden())
        return 0;
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

// Takes its arguments by value so that they live in the coroutine until the answer comes, even if
// the modal is deleted first. The callback therefore has to check for itself whether its modal
// still exists.
QCoro::Task<> searchPatients(std::shared_ptr<SearchPatientsUseCase> search, QString query,
                             std::function<void(Result<QList<Patient>>)> done)
{
    Result<QList<Patient>> found = co_await search->call(query);
    done(std::move(found));
}

// The card on wide windows, the sheet on narrow ones; presses stay on it.
class ArrivePanel final : public QWidget {
public:
    ArrivePanel(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {}
    void setPhoneLayout(bool phone)
    {
        phone_ = phone;
        update();
    }
    // The outline serves both the panel's own painting and the clip of the footer, so the two keep
    // the same corners.
    QPainterPath shape() const
    {
        QPainterPath path;
        // The sheet's path is one radius taller than the widget: at a height of 500 it reaches
        // 522, so the lower curves start just where the widget ends. The card's path is moved in
        // by half a pixel instead, which sets its one pixel border on whole pixels.
        if (phone_) {
            // Rounded at the top only; the bottom runs off the window.
            path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kCardRadius), kCardRadius, kCardRadius);
        } else {
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
        }
        return path;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette p(dark_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape(), phone_ ? p.sheet() : p.card());
        if (!phone_) {
            painter.setPen(QPen(p.cardBorder(), 1));
            painter.drawPath(shape());
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    bool dark_;
    bool phone_ = false;
};

// The footer bar under the candidates, clipped to the card's rounded corners.
class MatchFooter final : public QWidget {
public:
    MatchFooter(bool dark, ArrivePanel* panel, QWidget* parent) : QWidget(parent), dark_(dark), panel_(panel) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette p(dark_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is in the panel's coordinates and has to be moved into the footer's: for a
        // footer starting at y 440 in the panel, the path shifts up by 440.
        painter.setClipPath(panel_->shape().translated(-QPointF(mapTo(panel_, QPoint(0, 0)))));
        painter.fillRect(rect(), p.compCardBg());
        painter.fillRect(QRectF(0, 0, width(), 1), p.divider());
    }

private:
    bool dark_;
    ArrivePanel* panel_;
};

// The phone's local form, its groups kept in order among Arabic digits: a
// blank between two Arabic-Indic groups counts as right to left, so each
// blank is followed by a left-to-right mark.
QString shownPhone(const QString& phone, const QLocale& locale)
{
    QString text = LocalizedPhoneDisplay::toLocalizedPhone(phone, locale);
    text.replace(QLatin1Char(' '), QStringLiteral(" \u200E"));
    // Digits have no strong direction of their own, so the mark in front gives the text a
    // left-to-right start.
    return QChar(0x200E) + text;
}

// The match is exact, and an empty or different value gets the neutral tile. genderIcon() tests
// the same two strings, so a value added to one needs adding to the other.
Qv2Pill genderTile(const Qv2Palette& p, const QString& gender)
{
    if (gender == QLatin1String("male"))
        return p.genderMale();
    if (gender == QLatin1String("female"))
        return p.genderFemale();
    return p.neutralChip();
}

QString genderIcon(const QString& gender)
{
    if (gender == QLatin1String("male"))
        return QStringLiteral("mars");
    if (gender == QLatin1String("female"))
        return QStringLiteral("venus");
    return QStringLiteral("user");
}

} // namespace

// ---- details form -------------------------------------------------------------

QueueArriveDetailsFormV2::QueueArriveDetailsFormV2(QueueEntry entry, std::optional<QString> notice, bool busy,
                                                   bool dark, bool phoneLayout,
                                                   std::function<void(const QString&)> onSubmit,
                                                   std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), busy_(false), onSubmit_(std::move(onSubmit)),
      onCancel_(std::move(onCancel)), gender_(entry_.genderForInput().value_or(QString()))
{
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = queueArriveExistingModalV2Texts(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (notice) {
        auto* box = new QueueNoticeBoxV2(*notice, dark, this);
        notice_ = box->label();
        column->addWidget(box);
    }
    // Fields that only show a value take no focus, so the Tab key passes them by. The phone is
    // also forced left to right, whatever the direction of the window.
    const auto readOnly = [&](const QString& text, bool leftToRight) {
        auto* field = new QLineEdit(text, this);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        modalInputDecoration(field, dark);
        if (leftToRight)
            field->setLayoutDirection(Qt::LeftToRight);
        return field;
    };
    // Name and phone are there for checking only: submit() hands on the gender and nothing else.
    column->addWidget(new ModalFormField(l10n.queueFullName(), readOnly(entry_.fullName, false), dark,
                                         std::nullopt, this));
    column->addWidget(new ModalFormField(
        l10n.queuePhoneNumber(), readOnly(shownPhone(entry_.phone, locale()), true),
        dark, std::nullopt, this));
    // The picker reports a tap to setGender(), which stores the value and gives it back through
    // setValue(), so gender_ stays the one that counts.
    picker_ = new ModalGenderPicker(gender_, dark, [this](const QString& g) { setGender(g); }, this);
    genderField_ = new ModalFormField(l10n.queueGender(), picker_, dark, std::nullopt, this);
    column->addWidget(genderField_);
    column->addSpacing(4);
    // The phone layout stacks two full-width buttons, the card uses the shared action row.
    // confirm_ and cancel_ are set in both, but actions_ only in the second, which is why
    // setBusy() has two ways to reach the confirm button.
    if (phoneLayout) {
        auto* button = new QueuePrimaryButtonV2(QString(), l10n.queueConfirmArrival(), 48, dark, [this] { submit(); },
                                                this);
        confirm_ = button;
        column->addWidget(button);
        auto* cancel = new QueueTextButtonV2(l10n.queueCancel(), dark, [this] {
            if (!busy_ && onCancel_)
                onCancel_();
        }, this);
        cancel_ = cancel;
        column->addWidget(cancel);
    } else {
        actions_ = new ModalActions(l10n.queueCancel(), l10n.queueConfirmArrival(),
                                    [this] {
                                               if (!busy_ && onCancel_)
                                                   onCancel_();
                                           },
                                           [this] { submit(); }, false, false, dark, this);
        confirm_ = actions_->confirmButton();
        cancel_ = actions_->cancelButton();
        column->addWidget(actions_);
    }
    // Applied last because the buttons it changes exist only now; busy_ starts as false in the
    // initialiser list until then.
    setBusy(busy);
}

// Called again on each refresh of the modal, so it has to bear repeating with the same value. The
// widget owns its graphics effect: setting another one, or null, deletes the one before.
void QueueArriveDetailsFormV2::setBusy(bool busy)
{
    busy_ = busy;
    if (actions_)
        actions_->setBusy(busy);
    if (auto* button = dynamic_cast<QueuePrimaryButtonV2*>(confirm_))
        button->setBusy(busy);
    if (busy) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.6);
        setGraphicsEffect(dim);
    } else {
        setGraphicsEffect(nullptr);
    }
    // This stops the mouse for the form and its children, but not the keyboard; the busy_ tests in
    // submit(), setGender() and the cancel callbacks cover that way in.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
}

void QueueArriveDetailsFormV2::setGender(const QString& gender)
{
    if (busy_)
        return;
    gender_ = gender;
    picker_->setValue(gender_);
    // Errors are renewed on a change only after a first submit, so the form does not complain
    // before the user has tried. After an empty submit, choosing a gender removes the message at
    // once.
    if (submitted_)
        showErrors();
}

// Works the errors out from nothing each time, and passes an unset error to the field when there
// is none, which is what takes an old message away.
void QueueArriveDetailsFormV2::showErrors()
{
    errors_.clear();
    if (gender_.isEmpty())
        errors_.insert(QStringLiteral("gender"), queueArriveExistingModalV2Texts(this).queueSelectGender());
    genderField_->setError(errors_.contains(QStringLiteral("gender"))
                               ? std::optional<QString>(errors_.value(QStringLiteral("gender")))
                               : std::nullopt);
}

// With no gender chosen this shows the error and sends nothing; with "female" chosen it calls
// onSubmit_ with that value. The form does not lock itself here: busy comes back from the modal
// through setBusy().
void QueueArriveDetailsFormV2::submit()
{
    if (busy_)
        return;
    submitted_ = true;
    showErrors();
    if (errors_.isEmpty() && onSubmit_)
        onSubmit_(gender_);
}

// ---- the modal ----------------------------------------------------------------

QueueArriveExistingModalV2::QueueArriveExistingModalV2(QueueV2Bloc* bloc, std::shared_ptr<SearchPatientsUseCase> search,
                                                       QueueEntry entry, bool dark, std::function<void()> onClose,
                                                       std::optional<QList<Patient>> initialMatches, bool lookupFailed,
                                                       bool walkInMode, std::function<void(const QueueEntry&)> onArrived,
                                                       QWidget* parent)
    : QWidget(parent), bloc_(bloc), search_(std::move(search)), entry_(std::move(entry)), dark_(dark),
      onClose_(std::move(onClose)), walkInMode_(walkInMode), onArrived_(std::move(onArrived))
{
    setObjectName(QStringLiteral("QueueArriveExistingModalV2"));
    // The modal needs focus of its own for keyPressEvent() to receive Escape.
    setFocusPolicy(Qt::StrongFocus);
    // Done before any text is built, since the texts and the phone's digits are taken from this
    // widget's locale.
    if (parent)
        setLocale(parent->locale());
    const Qv2Palette p(dark);
    auto* panel = new ArrivePanel(dark, this);
    panel_ = panel;
    // Its size follows the content's (styles polish late, texts wrap).
    panel_->installEventFilter(this);
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->setSpacing(0);

    handle_ = new Qv2HoverBox([p](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r.center().x() - 18, 8, 36, 4), 2, p.border());
    }, panel_);
    handle_->setFixedHeight(kHandleHeight);
    handle_->hide();
    panelLayout_->addWidget(handle_);

    auto* header = new QWidget(panel_);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 20, 16, 4);
    headerRow->setSpacing(10);
    const Qv2Pill green = p.greenChip();
    badge_ = new Qv2HoverBox([green](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green.bg);
        painter.drawEllipse(QRectF(r));
        paintIcon(painter, QStringLiteral("users"), QRectF(r.center().x() - 9 + 0.5, r.center().y() - 9 + 0.5, 18, 18),
                  green.fg);
    }, header);
    badge_->setFixedSize(36, 36);
    headerRow->addWidget(badge_, 0, Qt::AlignVCenter);
    title_ = styledLabel(QString(), qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                                   .letterSpacing = -0.3}),
                         header);
    title_->setObjectName(QStringLiteral("queueArriveTitle"));
    title_->setWordWrap(true);
    headerRow->addWidget(title_, 1);
    // The painter reads busy_ when it runs, so the hover and press looks go away during a request
    // as soon as refresh() repaints the button.
    close_ = new Qv2HoverBox([this, p](QPainter& painter, const QRect& r, bool hovered, bool pressed) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (hovered && !busy_)
            paintBox(painter, QRectF(r), 8, p.btnHover());
        const QRectF icon(r.center().x() - 7.5 + 0.5, r.center().y() - 7.5 + 0.5, 15, 15);
        paintIcon(painter, icons::close(), icon, pressed && !busy_ ? p.pillRed().fg : p.muted());
    }, header);
    close_->setObjectName(QStringLiteral("queueArriveClose"));
    labelIcon(close_, [c = close_] { return AppLocalizations::of(c->locale()).modalCloseTooltip(); });
    close_->setFixedSize(30, 30);
    close_->setOnTap([this] { close(); });
    headerRow->addWidget(close_, 0, Qt::AlignTop);
    panelLayout_->addWidget(header);

    // Records whether a request is already running when the modal opens. Without this, follow()
    // could not recognise the end of that request.
    if (const QueueV2Loaded* s = queueArriveExistingModalV2LoadedOf(bloc))
        lastLoadedBusy_ = s->mutatingIds.contains(entry_.id);
    if (bloc)
        QObject::connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });

    // Where it starts: the candidates given, the lookup's failure, a search
    // by the phone's digits, or the form when the phone has none.
    if (initialMatches && !initialMatches->isEmpty()) {
        matches_ = *initialMatches;
        step_ = Step::matches;
    } else if (lookupFailed) {
        step_ = Step::error;
    } else if (!searchText(entry_.phone).isEmpty()) {
        // An empty candidate list without a reported failure also arrives here, so the modal
        // searches for itself and does not trust the list to be final.
        step_ = Step::checking;
    } else {
        step_ = Step::form;
    }
    // Built first because follow() ends in refresh(), which works on the rows, buttons or form
    // that rebuild() creates. The search starts last, as its answer may switch the step again.
    rebuild();
    follow();
    if (step_ == Step::checking)
        runSearch();
}

// Keeps the digits 0 to 9 and drops the rest: "+12 34-5" becomes "12345". An empty result makes
// the constructor choose the form over a search.
QString QueueArriveExistingModalV2::searchText(const QString& phone)
{
    QString digits;
    for (const QChar c : phone.trimmed())
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

void QueueArriveExistingModalV2::runSearch()
{
    // Each search takes the next number. If Retry starts search 2 while search 1 is still out, the
    // answer that carries 1 no longer matches and is ignored.
    const int generation = ++searchGeneration_;
    // The coroutine is not tied to the modal's lifetime, so the callback holds a guarded pointer
    // that turns null when the modal is deleted.
    QPointer<QueueArriveExistingModalV2> self(this);
    searchPatients(search_, searchText(entry_.phone), [self, generation](Result<QList<Patient>> found) {
        // Dropped once the modal is gone or a newer search runs.
        if (self && !self->ended_ && generation == self->searchGeneration_)
            self->searchAnswered(found);
    });
}

void QueueArriveExistingModalV2::searchAnswered(const Result<QList<Patient>>& found)
{
    if (!found) {
        searchFailure_ = found.error();
        setStep(Step::error);
        return;
    }
    QList<Patient> same;
    // The search may return patients whose phone only resembles the entry's, so the list is
    // narrowed to those samePhone() accepts. Three results of which one has the same phone leave
    // one candidate.
    for (const Patient& patient : *found)
        if (QueueV2Bloc::samePhone(patient.phone, entry_.phone.trimmed()))
            same << patient;
    if (!same.isEmpty()) {
        matches_ = same;
        setStep(Step::matches);
        return;
    }
    // A walk-in without a match is checked in directly, with no form in between. step_ stays at
    // checking, so the spinner remains, and follow() uses that step to recognise this case when
    // the check-in fails.
    if (walkInMode_) {
        createNewAndArrive();
        return;
    }
    noMatchNotice_ = true;
    setStep(Step::form);
}

// Clears the notice so that a form opened from the new search's matches does not claim there were
// none. runSearch() also makes an older answer void.
void QueueArriveExistingModalV2::retry()
{
    noMatchNotice_ = false;
    setStep(Step::checking);
    runSearch();
}

void QueueArriveExistingModalV2::pick(const Patient& patient)
{
    if (busy_)
        return;
    // Remembered before the event is sent so that the row shows its spinner immediately. busy_ is
    // not set here: follow() takes it from the state, and on failure also clears this choice.
    pickedPatientId_ = patient.id;
    refresh();
    if (bloc_)
        bloc_->add(QueueV2LinkExistingPatientAndArrive{entry_.id, patient.id});
}

// For a walk-in this checks the entry in right away; for another entry it opens the form to have
// the gender confirmed first.
void QueueArriveExistingModalV2::createNew()
{
    if (busy_)
        return;
    if (walkInMode_)
        createNewAndArrive();
    else
        setStep(Step::form);
}

// Sends the entry's id alone, without a gender, unlike submitDetails(). creatingNew_ puts the
// spinner on the footer button until follow() sees a failure.
void QueueArriveExistingModalV2::createNewAndArrive()
{
    creatingNew_ = true;
    refresh();
    if (bloc_)
        bloc_->add(QueueV2ArriveRequested{entry_.id});
}

void QueueArriveExistingModalV2::submitDetails(const QString& gender)
{
    if (bloc_)
        bloc_->add(QueueV2ArriveWithDetailsSubmitted{entry_.id, gender});
}

// The one way out for the close button, the form's cancel, Escape and a press outside the card. It
// does nothing while a request for the entry runs, so the modal stays to receive the result.
void QueueArriveExistingModalV2::close()
{
    if (busy_ || ended_)
        return;
    // Set before the events below, because the state changes they bring must not be read by
    // follow() as the end of a check-in.
    ended_ = true;
    if (bloc_) {
        bloc_->add(QueueV2ActionErrorDismissed{});
        // The walk-in's booking was made before this question: left
        // unanswered, it is cancelled rather than kept as a patient nobody
        // booked.
        if (walkInMode_)
            bloc_->add(QueueV2EntryRemoveRequested{entry_.id});
    }
    if (onClose_)
        onClose_();
}

// Detects the moment a request ends by comparing with the last loaded state. For busy values
// false, true, false only the third counts as an ending; the first must not, since nothing had
// been sent. A state that is not loaded leaves lastLoadedBusy_ alone, so an ending that falls into
// a reload is still noticed afterwards.
void QueueArriveExistingModalV2::follow()
{
    if (ended_)
        return;
    const QueueV2Loaded* s = queueArriveExistingModalV2LoadedOf(bloc_);
    const bool busy = s && s->mutatingIds.contains(entry_.id);
    if (s) {
        // The entry's request ended since the last loaded state seen.
        if (lastLoadedBusy_ && !busy) {
            if (!s->actionError) {
                // Success: the flag goes up before the callbacks, which may cause further state
                // changes. An entry still listed is reported as arrived, from a copy that outlives
                // the state; one no longer listed just closes the modal. It returns without a
                // refresh, as a callback may have disposed of the modal.
                ended_ = true;
                if (const QueueEntry* arrived = s->entry(entry_.id)) {
                    const QueueEntry copy = *arrived;
                    if (onArrived_)
                        onArrived_(copy);
                } else if (onClose_) {
                    onClose_();
                }
                return;
            }
            // After a failure the choice is released, which stops the spinners and lets the user
            // pick again from the same step.
            pickedPatientId_.reset();
            creatingNew_ = false;
            // A walk-in checked in straight from the search's spinner: back
            // to the error step, whose Retry is the way on.
            if (step_ == Step::checking) {
                // Both flags are stored before leaving early. Otherwise lastLoadedBusy_ would stay
                // true, and the next loaded state would look like the end of a second request.
                lastLoadedBusy_ = busy;
                busy_ = busy;
                setStep(Step::error);
                return;
            }
        }
        lastLoadedBusy_ = busy;
    }
    busy_ = busy;
    refresh();
}

void QueueArriveExistingModalV2::setStep(Step step)
{
    step_ = step;
    rebuild();
}

// Replaces all that depends on the step or the layout, and keeps the panel, handle and header. It
// runs on a change of step and also when placePanel() finds that the window crossed the phone
// width.
void QueueArriveExistingModalV2::rebuild()
{
    const AppLocalizations& l10n = queueArriveExistingModalV2Texts(this);
    switch (step_) {
    case Step::checking: title_->setText(l10n.queueArriveCheckingTitle()); break;
    case Step::matches: title_->setText(l10n.queueArriveMatchesTitle()); break;
    case Step::form: title_->setText(l10n.queueArriveFormTitle()); break;
    case Step::error: title_->setText(l10n.queueArriveErrorTitle()); break;
    }
    badge_->setVisible(step_ == Step::matches);
    handle_->setVisible(phoneLayout_);
    static_cast<ArrivePanel*>(panel_)->setPhoneLayout(phoneLayout_);

    // A tap may be running in the old view: it goes later.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // These pointers lead into the old content, which is about to be deleted. They are emptied
    // first because refresh() and placePanel() use each one that is set, and not every step fills
    // them all.
    rows_.clear();
    rowRings_.clear();
    createNew_ = nullptr;
    createNewRing_ = nullptr;
    retry_ = nullptr;
    form_ = nullptr;
    fixedTop_ = nullptr;
    footer_ = nullptr;

    content_ = new QWidget(panel_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* body = nullptr;
    switch (step_) {
    case Step::checking: body = buildChecking(); break;
    case Step::matches: body = buildMatches(); break;
    case Step::form: body = buildForm(); break;
    case Step::error: body = buildError(); break;
    }
    // Parts set by buildMatches() sit above and below the scroll area, so the explanation and the
    // create button stay in view while a long list scrolls between them.
    if (fixedTop_)
        column->addWidget(fixedTop_);
    scroll_ = new QScrollArea(content_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(body);
    // The card shows through; setWidget() turns the body's fill on.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    if (footer_)
        column->addWidget(footer_);
    panelLayout_->addWidget(content_, 1);
    refresh();
    placePanel();
}

QWidget* QueueArriveExistingModalV2::buildChecking()
{
    const Qv2Palette p(dark_);
    // Made without a parent, as in the other build methods: the scroll area takes ownership when
    // rebuild() passes the body to setWidget().
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 22, 24, 30);
    column->setSpacing(12);
    auto* ring = new Qv2Spinner(28, 3, body);
    ring->setColor(QColor::fromRgba(brand::primary));
    column->addWidget(ring, 0, Qt::AlignHCenter);
    auto* text = styledLabel(queueArriveExistingModalV2Texts(this).queueArriveCheckingText(),
                             qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text}), body);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* phone = styledLabel(shownPhone(entry_.phone, locale()),
                              qv2Tabular(qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::muted})), body,
                              {.number = true});
    phone->setObjectName(QStringLiteral("queueArrivePhone"));
    column->addWidget(phone, 0, Qt::AlignHCenter);
    return body;
}

// Produces three parts: the fixed top, the scrolling rows and the footer. The painters read busy_,
// pickedPatientId_ and creatingNew_ each time they run, so refresh() can show a new state by
// repainting and need not build the rows again.
QWidget* QueueArriveExistingModalV2::buildMatches()
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = queueArriveExistingModalV2Texts(this);
    fixedTop_ = new QWidget(content_);
    auto* top = new QVBoxLayout(fixedTop_);
    top->setContentsMargins(24, 12, 24, 6);
    top->setSpacing(12);
    const Qv2Pill green = p.greenChip();
    const QString phoneText = shownPhone(entry_.phone, locale());
    auto* pill = new Qv2HoverBox([this, green, phoneText](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), r.height() / 2.0, green.bg);
        // Left to right whatever the language.
        painter.setLayoutDirection(Qt::LeftToRight);
        const TextStyle style = qv2Tabular(qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = green.fg}));
        painter.setFont(style.font(font()));
        painter.setPen(green.fg);
        paintIcon(painter, icons::phone(), QRectF(10, (r.height() - 14) / 2.0, 14, 14), green.fg);
        painter.drawText(QRectF(30, 0, r.width() - 40, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute,
                         phoneText);
    }, fixedTop_);
    pill->setObjectName(QStringLiteral("queueArrivePhonePill"));
    {
        const TextStyle style = qv2Tabular(qv2Text(this, {.size = 12.5, .weight = weight::bold}));
        // The painter puts the text 30 from the left and keeps 10 on the right, so it needs 40
        // beside the text; 42 leaves two pixels spare. A text 100 wide gives a pill of 142.
        pill->setFixedSize(QFontMetrics(style.font(font())).horizontalAdvance(phoneText) + 42, 28);
    }
    top->addWidget(pill, 0, Qt::AlignLeading);
    auto* explanation = styledLabel(l10n.queueArriveMatchesExplanation(),
                                    qv2Text(this, {.size = 13, .color = &Qv2Palette::muted, .height = 1.4}), fixedTop_);
    explanation->setWordWrap(true);
    top->addWidget(explanation);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(8);
    for (const Patient& patient : matches_) {
        // Each row keeps its own copy of the patient, so painting and tapping do not depend on
        // matches_ staying as it is.
        auto* row = new Qv2HoverBox([this, patient](QPainter& painter, const QRect& r, bool hovered, bool) {
            const Qv2Palette p(dark_);
            const bool picked = pickedPatientId_ == patient.id;
            const bool enabled = !busy_;
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // Boxes are laid out for left to right and flipped here. In a row 400 wide the tile
            // spans 14 to 52, which becomes 348 to 386 in a right-to-left layout.
            const auto mirrored = [&](QRectF box) {
                return rtl ? QRectF(r.width() - box.right(), box.y(), box.width(), box.height()) : box;
            };
            painter.setRenderHint(QPainter::Antialiasing);
            // During a request the other rows fade while the picked one stays clear, so it is
            // plain which patient is being checked in.
            if (!enabled && !picked)
                painter.setOpacity(0.5);
            const bool lit = hovered && enabled;
            const QRectF card = QRectF(r).adjusted(2, 2, -2, -2);
            if (lit) {
                QColor glow = QColor::fromRgba(brand::primary);
                // Three faint boxes, each a pixel larger than the next and all set one pixel lower
                // than the card, overlap into a soft glow that is strongest close to the card.
                for (int i = 3; i >= 1; --i) {
                    glow.setAlphaF(0.05);
                    paintBox(painter, card.adjusted(-i, -i + 1, i, i + 1), 12 + i, glow);
                }
            }
            paintBox(painter, card, 12, lit ? p.btnHover() : p.card(),
                     lit ? QColor::fromRgba(brand::primary) : p.cardBorder());
            const Qv2Pill tile = genderTile(p, patient.gender);
            const QRectF tileBox = mirrored(QRectF(14, (r.height() - 38) / 2.0, 38, 38));
            paintBox(painter, tileBox, 10, tile.bg);
            paintIcon(painter, genderIcon(patient.gender), tileBox.adjusted(10, 10, -10, -10), tile.fg);
            // 64 is the tile's margin 14, its width 38 and a gap of 12; 56 is the arrow's margin
            // 14, its width 30 and a gap of 12. A row 400 wide therefore leaves 280 for the text,
            // and a longer name is elided.
            const QRectF textBox = mirrored(QRectF(64, 0, r.width() - 64 - 56, r.height()));
            // The box has been mirrored already, so the side is stated absolutely; otherwise the
            // painter would swap left and right a second time in a right-to-left layout.
            const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
            const TextStyle nameStyle = qv2Text(this, {.size = 14, .weight = weight::bold, .color = &Qv2Palette::text});
            const QFont nameFont = nameStyle.font(font());
            painter.setFont(nameFont);
            painter.setPen(p.text());
            const QString name = QFontMetrics(nameFont).elidedText(patient.fullName, Qt::ElideRight, int(textBox.width()));
            painter.drawText(QRectF(textBox.x(), r.height() / 2.0 - 20, textBox.width(), 20), start | Qt::AlignVCenter,
                             name);
            const TextStyle phoneStyle = qv2Tabular(qv2Text(this, {.size = 12.5, .weight = weight::medium,
                                                                  .color = &Qv2Palette::muted}));
            painter.setFont(phoneStyle.font(font()));
            painter.setPen(p.muted());
            // Only the phone is drawn left to right. Saving and restoring keeps that direction
            // away from what is painted after it.
            painter.save();
            painter.setLayoutDirection(Qt::LeftToRight);
            painter.drawText(QRectF(textBox.x(), r.height() / 2.0 + 1, textBox.width(), 18), start | Qt::AlignVCenter,
                             shownPhone(patient.phone, locale()));
            painter.restore();
            if (!picked) {
                const QRectF circle = mirrored(QRectF(r.width() - 14 - 30, (r.height() - 30) / 2.0, 30, 30));
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgba(brand::primary));
                painter.drawEllipse(circle);
                paintIcon(painter, rtl ? icons::chevronLeft() : icons::chevronRight(), circle.adjusted(7, 7, -7, -7),
                          Qt::white);
            }
        }, body);
        row->setObjectName(QStringLiteral("queueArriveMatch_%1").arg(patient.id));
        row->setFixedHeight(66);
        // The spinner takes the place of the arrow, which a picked row does not paint. With a
        // margin of 18 and a width of 22 its centre is 29 from the edge, the same as the arrow
        // circle's: 14 plus half of 30.
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(18, 0, 18, 0);
        rowLayout->addStretch(1);
        auto* ring = new Qv2Spinner(22, 2.5, row);
        ring->setColor(QColor::fromRgba(brand::primary));
        rowLayout->addWidget(ring, 0, Qt::AlignVCenter);
        ring->hide();
        row->setOnTap([this, patient] { pick(patient); });
        // Rows and spinners are added in the order of matches_, and refresh() relies on one index
        // fitting all three lists.
        rows_ << row;
        rowRings_ << ring;
        column->addWidget(row);
    }
    column->addStretch(1);

    auto* footer = new MatchFooter(dark_, static_cast<ArrivePanel*>(panel_), content_);
    footer_ = footer;
    auto* bar = new QVBoxLayout(footer);
    bar->setContentsMargins(24, 14, 24, phoneLayout_ ? 22 : 18);
    createNew_ = new Qv2HoverBox([this, green, label = l10n.queueArriveNoneOfThese()](QPainter& painter, const QRect& r,
                                                                                      bool hovered, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        const bool enabled = !busy_;
        if (!enabled && !creatingNew_)
            painter.setOpacity(0.5);
        paintBox(painter, QRectF(r).adjusted(0.7, 0.7, -0.7, -0.7), 10, hovered && enabled ? green.bg : QColor(Qt::transparent),
                 green.fg, 1.4);
        // The label and icon give way to the spinner centred in the button, while the outline
        // stays.
        if (creatingNew_)
            return;
        paintRow(painter, this, QRectF(r).adjusted(12, 0, -12, 0),
                 {RowPiece::icon(icons::plus(), 16, green.fg), RowPiece::gap(8),
                  RowPiece::text(label, qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = green.fg}))});
    }, footer);
    createNew_->setObjectName(QStringLiteral("queueArriveCreateNew"));
    createNew_->setFixedHeight(44);
    auto* buttonRow = new QHBoxLayout(createNew_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* ring = new Qv2Spinner(20, 2.5, createNew_);
    ring->setColor(green.fg);
    buttonRow->addWidget(ring, 0, Qt::AlignCenter);
    ring->hide();
    createNewRing_ = ring;
    createNew_->setOnTap([this] { createNew(); });
    bar->addWidget(createNew_);
    return body;
}

QWidget* QueueArriveExistingModalV2::buildForm()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 14, 24, 24);
    // The notice appears only when a search found nobody. A user who declined the candidates gets
    // the same form without it.
    const std::optional<QString> notice =
        noMatchNotice_ ? std::optional<QString>(queueArriveExistingModalV2Texts(this).queueArriveNoMatchNotice()) : std::nullopt;
    // The current busy_ is passed in so that a form rebuilt during a request, for example when the
    // window crosses the phone width, starts out locked.
    form_ = new QueueArriveDetailsFormV2(entry_, notice, busy_, dark_, phoneLayout_,
                                         [this](const QString& gender) { submitDetails(gender); },
                                         [this] { close(); }, body);
    column->addWidget(form_);
    return body;
}

QWidget* QueueArriveExistingModalV2::buildError()
{
    const Qv2Palette p(dark_);
    const AppLocalizations& l10n = queueArriveExistingModalV2Texts(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 18, 24, 24);
    column->setSpacing(14);
    const Qv2Pill red = p.pillRed();
    auto* badge = new Qv2HoverBox([red](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(red.bg);
        painter.drawEllipse(QRectF(r));
        paintIcon(painter, icons::warning(), QRectF(r).adjusted(13, 13, -13, -13), red.fg);
    }, body);
    badge->setFixedSize(48, 48);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    // Without a connection the message says so, as the other tabs do.
    const bool offline = searchFailure_ && searchFailure_->kind == FailureKind::Network;
    auto* message = styledLabel(offline ? FailureResolver::toMessage(*searchFailure_, l10n) : l10n.queueArriveSearchFailed(),
                                qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text, .height = 1.4}),
                                body);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto* button = new QueuePrimaryButtonV2(icons::refresh(), l10n.queueRetry(), phoneLayout_ ? 48 : 44, dark_,
                                            [this] { retry(); }, body);
    button->setObjectName(QStringLiteral("queueArriveRetry"));
    retry_ = button;
    column->addWidget(button);
    return body;
}

// Brings the existing widgets in line with busy_ and the current choice without rebuilding, so the
// scroll position is kept. It works in each step because rows_ may be empty and the other views
// are tested for null.
void QueueArriveExistingModalV2::refresh()
{
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // While nothing is picked the optional is unset and equals no id, so every spinner stays
        // hidden.
        const bool picked = pickedPatientId_ == matches_.value(i).id;
        rowRings_[i]->setVisible(picked);
        rows_[i]->setTapCursor(busy_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
        rows_[i]->update();
    }
    if (createNew_) {
        createNewRing_->setVisible(creatingNew_);
        createNew_->update();
    }
    if (form_)
        form_->setBusy(busy_);
    close_->update();
}

// Decides the layout from the width, then measures the parts and places the panel. The modal has
// no layout of its own, so this must run again whenever its size or its content's changes.
void QueueArriveExistingModalV2::placePanel()
{
    // 599 is still the phone layout, 600 is the card.
    const bool phone = width() < 600;
    // The phone layout leaves the window undimmed.
    if (auto* modal = ResponsiveModal::of(this))
        modal->setBarrierShown(!phone);
    if (phone != phoneLayout_) {
        // Stored before rebuild(), which calls this method again at its end. That inner call finds
        // the layout unchanged and does the placing; with the old value it would rebuild without
        // end.
        phoneLayout_ = phone;
        rebuild();
        return;
    }
    // The outer bound keeps the width from going negative in a window narrower than its two
    // margins.
    const int w = phone ? width() : std::max(0, std::min(kMaxCardWidth, width() - 2 * ModalShell::kSideMargin));
    // In a window 1000 high the sheet may take 900 and the card 850.
    const int limit = int(height() * (phone ? 0.9 : 0.85));
    // The header is found by position: the constructor adds the handle at 0 and the header at 1,
    // and rebuild() appends the content after them. A widget put in before it would break this.
    QWidget* header = panelLayout_->itemAt(1)->widget();
    // Measures the scrolled body and not the scroll area, whose own hint does not stand for its
    // full content. If the sum passes the limit, the scroll area takes up the loss, as it is the
    // part with the stretch.
    const int wanted = (phone ? kHandleHeight : 0) + heightAt(header, w) + heightAt(fixedTop_, w) +
                       heightAt(scroll_ ? scroll_->widget() : nullptr, w) + heightAt(footer_, w);
    const int h = std::min(wanted, limit);
    // The sheet sits on the lower edge: 500 high in a window of 800, it starts at 300. The card is
    // centred both ways.
    if (phone)
        panel_->setGeometry(0, height() - h, w, h);
    else
        panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void QueueArriveExistingModalV2::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    // Only the card closes on a press outside it; on a phone such a press is swallowed. For a
    // walk-in this counts as leaving the question unanswered, so close() also removes the entry.
    if (!phoneLayout_ && !panel_->geometry().contains(e->position().toPoint()))
        close();
}

void QueueArriveExistingModalV2::keyPressEvent(QKeyEvent* e)
{
    // Goes through close(), so Escape has the same limits and effects as the close button. Other
    // keys take their usual path.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QueueArriveExistingModalV2::resizeEvent(QResizeEvent*) { placePanel(); }

// A layout request on the panel means that something inside changed its size, such as a text that
// now wraps. The event is passed on afterwards, because the panel's layout needs it too.
bool QueueArriveExistingModalV2::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == panel_ && e->type() == QEvent::LayoutRequest)
        placePanel();
    return QWidget::eventFilter(watched, e);
}

// As the modal has no layout, a change in the panel's own size hint is posted to the modal itself
// and not to the panel, so the filter above would miss it.
bool QueueArriveExistingModalV2::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest)
        placePanel();
    return QWidget::event(e);
}

} // namespace orv
