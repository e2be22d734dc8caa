/*
 * Takes a queue entry on to its patient's visit: it opens the visit page, ends the visit from a
 * card, and shows the card that blocks the window once access to the clinic has changed. Ending
 * runs in layers: confirmEndQueueVisit shows the dialog, whose action is endQueueVisit, which asks
 * openVisitIdFor whether there is a visit to close or an entry to complete. A failed lookup
 * travels back as a failed Result, distinct from "no open visit". The coroutines take deps and
 * entry by value, so both last across a co_await whatever the caller does with its own.
 */
#include "features/queue/presentation/pages/queue_visit_door.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/navigation/app_routes.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <limits>

namespace orv {

VisitPatientSeed queueVisitSeed(const QueueEntry& entry)
{
    VisitPatientSeed seed;
    // 0 stands for "no patient"; openVisitFromQueue returns early for such an entry and does not
    // pass that seed on.
    seed.patientId = entry.patientId.value_or(0);
    seed.clinicId = entry.clinicId;
    seed.fullName = entry.fullName;
    seed.phone = entry.phone;
    seed.gender = entry.gender;
    const std::optional<qint64> age = StringLocalization::toIntOrNull(entry.age);
    // Checked before the narrowing cast: an age of 3000000000 fits qint64 but not int, so the
    // seed's age stays as constructed instead of wrapping.
    if (age && *age >= std::numeric_limits<int>::min() && *age <= std::numeric_limits<int>::max())
        seed.age = int(*age);
    return seed;
}

void openVisitFromQueue(const QueueNavigation& navigation, const QueueEntry& entry)
{
    // Calling an empty std::function throws, so a missing push also ends here.
    if (!entry.patientId || !navigation.push)
        return;
    // The two paths take different ids: the active visit goes by the entry's id, the list of
    // visits by the patient's.
    const QString location = entry.state == QueueEntryState::inProgress ? AppRoutes::activeVisitPath(entry.id)
                                                                        : AppRoutes::patientVisitsPath(*entry.patientId);
    navigation.push(location, std::any(queueVisitSeed(entry)));
}

QCoro::Task<Result<std::optional<qint64>>> openVisitIdFor(QueueEndVisitDeps deps, QueueEntry entry)
{
    if (!entry.patientId)
        co_return std::optional<qint64>{};
    // Missing preferences count as a missing permission, and the patient file is not loaded at
    // all.
    if (!deps.preferences || !deps.preferences->getCapabilities().permissions().contains(QStringLiteral("visit.close")))
        co_return std::optional<qint64>{};
    const qint64 patientId = *entry.patientId;
    const Result<PatientFullProfile> file = co_await deps.getProfile->call(patientId);
    if (!file)
        co_return fail(file.error());
    // The first visit without closedAt wins, in the order the profile lists them.
    for (const Visit& visit : file->visits) {
        if (!visit.closedAt)
            co_return std::optional<qint64>{visit.id};
    }
    co_return std::optional<qint64>{};
}

QCoro::Task<Result<void>> endQueueVisit(QueueEndVisitDeps deps, QueueEntry entry)
{
    const Result<std::optional<qint64>> visit = co_await openVisitIdFor(deps, entry);
    if (!visit)
        co_return fail(visit.error());
    // Two layers: *visit is the optional inside the Result, **visit the id inside that optional.
    if (*visit) {
        const QDateTime closedAt = deps.clock->now().toLocalTime();
        // The 0 is not reached here, since openVisitIdFor yields an id only for an entry with a
        // patient.
        const qint64 patientId = entry.patientId.value_or(0);
        const qint64 visitId = **visit;
        const Result<Visit> closed = co_await deps.closeVisit->call(patientId, visitId, closedAt);
        if (!closed)
            co_return fail(closed.error());
        co_return Result<void>{};
    }
    const qint64 entryId = entry.id;
    const Result<QueueEntry> completed = co_await deps.completeEntry->call(entryId);
    if (!completed)
        co_return fail(completed.error());
    co_return Result<void>{};
}

QCoro::Task<> confirmEndQueueVisit(QWidget* context, QueueEndVisitDeps deps, QueueEntry entry)
{
    // The page can be destroyed while the dialog waits for an answer, so after the co_await it is
    // reached through this guard.
    QPointer<QWidget> guard(context);
    const QString name = entry.fullName;
    // The lambda owns copies and hands endQueueVisit fresh ones on each call, so a retry starts
    // from the same entry.
    EndVisitDialog::ConfirmAction action = [deps, entry] { return endQueueVisit(deps, entry); };
    const bool ended = co_await EndVisitDialog::show(context, name, action);
    if (ended && guard && guard->isVisible())
        AppSnackbar::success(guard, AppLocalizations::of(guard->locale()).visitEnded());
}

namespace {

// The blocking card over the window: neither Escape nor the barrier closes
// it, only its one button.
class ClinicForbiddenDialog final : public QWidget {
public:
    ClinicForbiddenDialog(bool dark, std::function<void()> choose, QWidget* parent)
        : QWidget(parent), dark_(dark), choose_(std::move(choose)), card_(new QWidget(this))
    {
        setObjectName(QStringLiteral("QueueClinicForbiddenDialog"));
        setFocusPolicy(Qt::StrongFocus);
        const Qv2Palette p(dark);
        const AppLocalizations& l10n = AppLocalizations::of(parent ? parent->locale() : locale());
        card_->setObjectName(QStringLiteral("queueForbiddenCard"));
        auto* column = new QVBoxLayout(card_);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        column->addWidget(styledLabel(l10n.queueAccessChangedTitle(),
                                      qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading}),
                                      card_));
        auto* text = styledLabel(l10n.queueAccessChangedText(),
                                 qv2Text(this, {.size = 13.5, .color = &Qv2Palette::muted, .height = 1.5}), card_);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(8);
        const QString label = l10n.queueChooseClinic();
        button_ = new Qv2HoverBox([this, label](QPainter& painter, const QRect& r, bool hovered, bool) {
            painter.setRenderHint(QPainter::Antialiasing);
            paintBox(painter, QRectF(r), 12, QColor::fromRgba(hovered ? brand::primaryDark : brand::primary));
            painter.setFont(qv2Text(this, {.size = 14, .weight = weight::bold}).font());
            painter.setPen(Qt::white);
            painter.drawText(r, Qt::AlignCenter, label);
        }, card_);
        button_->setObjectName(QStringLiteral("queueChooseClinic"));
        button_->setFixedHeight(44);
        // The first tap sets done_, so a second one does nothing. choose_ is copied before
        // dismissing because the dialog may take this widget and its members down with it; the
        // copy then runs with the modal already dismissed.
        button_->setOnTap([this] {
            if (done_)
                return;
            done_ = true;
            auto choose = choose_;
            if (auto* modal = ResponsiveModal::of(this))
                modal->dismiss();
            if (choose)
                choose();
        });
        column->addWidget(button_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Palette p(dark_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(card_->geometry()), 16, p.card(), p.cardBorder());
    }
    // An accepted event is not passed on to the parent widget, so a press beside the card or an
    // Escape stops here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void resizeEvent(QResizeEvent*) override
    {
        // At most 400 wide, less when the side margins leave no room. The wrapped text makes the
        // height depend on that width, so the layout is asked for it; a layout without such a
        // dependency answers -1, and the size hint is used. In a widget 1000 wide, a 400 card
        // starts at x = 300.
        const int width = std::min(400, this->width() - 2 * ModalShell::kSideMargin);
        const int h = card_->layout()->heightForWidth(width);
        const int height = h > 0 ? h : card_->sizeHint().height();
        card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    }

private:
    bool dark_;
    std::function<void()> choose_;
    QWidget* card_;
    Qv2HoverBox* button_ = nullptr;
    bool done_ = false;
};

} // namespace

QWidget* showQueueClinicForbiddenDialog(QWidget* context, bool dark, std::function<void()> chooseClinic)
{
    // Filled through a reference by the builder, so the result is non-null only if openFilling
    // runs the builder before it returns. The builder moves chooseClinic away and can therefore
    // pass it on once.
    QWidget* content = nullptr;
    ResponsiveModal::openFilling(context, [&](QWidget* host) -> QWidget* {
        content = new ClinicForbiddenDialog(dark, std::move(chooseClinic), host);
        return content;
    });
    return content;
}

} // namespace orv
