#include "features/reservations/presentation/widgets/checkin_reservation_modal.h"

#include "features/reservations/presentation/state/reservation_bloc.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/modal_close.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

const AppLocalizations& checkinReservationModalTexts(const QWidget* w) { return AppLocalizations::of(w ? w->locale() : QLocale()); }

} // namespace

CheckinReservationModal::CheckinReservationModal(ReservationBloc* bloc, Reservation reservation, bool dark,
                                                 ResponsiveModal::Form form, std::function<void()> onClose,
                                                 std::function<void()> onArrived, QWidget* parent)
    : QWidget(parent), bloc_(bloc), reservation_(std::move(reservation)), dark_(dark), onClose_(std::move(onClose)),
      onArrived_(std::move(onArrived))
{
    setObjectName(QStringLiteral("CheckinReservationModal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = checkinReservationModalTexts(parent).reservationCheckinTitle();
    QWidget* body = buildBody(dark, form == ResponsiveModal::Form::sheet);
    if (form == ResponsiveModal::Form::sheet) {
        sheet_ = new MobileModalSheet(title, body, [this] { cancel(); }, true, true, this);
        layout->addWidget(sheet_);
    } else {
        shell_ = new ModalShell(title, body, dark, [this] { cancel(); }, kMaxWidth, std::nullopt, true, this);
        layout->addWidget(shell_);
        setFocusProxy(shell_);
    }
    if (bloc) {
        connect(bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
        follow();
    }
}

QSize CheckinReservationModal::sizeHint() const { return layout()->sizeHint(); }

QWidget* CheckinReservationModal::buildBody(bool dark, bool inSheet)
{
    const Qv2Palette p(dark);
    const AppLocalizations& l10n = checkinReservationModalTexts(parentWidget());
    // Parented at once, so its labels take the window's language.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(inSheet ? 20 : 0, 0, inSheet ? 20 : 0, inSheet ? 20 : 0);
    column->setSpacing(14);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* badge = new Qv2HoverBox([p](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.greenChip().bg);
        painter.drawEllipse(QRectF(r));
        paintIcon(painter, QStringLiteral("log-in"), QRectF(r.center().x() - 10 + 0.5, r.center().y() - 10 + 0.5, 20, 20),
                  p.pillPaid().fg);
    }, body);
    badge->setFixedSize(44, 44);
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(4);
    question_ = styledLabel(l10n.reservationCheckinQuestion(reservation_.fullName),
                            qv2Text(body, {.size = 15, .weight = weight::bold, .color = &Qv2Palette::heading}), body);
    question_->setObjectName(QStringLiteral("reservationCheckinQuestion"));
    question_->setWordWrap(true);
    lines->addWidget(question_);
    phone_ = styledLabel(LocalizedPhoneDisplay::toLocalizedPhone(reservation_.phone, locale()),
                         qv2Tabular(qv2Text(body, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted})), body,
                         {.number = true});
    phone_->setObjectName(QStringLiteral("reservationCheckinPhone"));
    lines->addWidget(phone_);
    row->addLayout(lines, 1);
    column->addLayout(row);

    errorSlot_ = new QWidget(body);
    new QVBoxLayout(errorSlot_);
    errorSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    errorSlot_->hide();
    column->addWidget(errorSlot_);
    column->addSpacing(4);
    actions_ = new ModalActions(l10n.reservationCancel(), l10n.reservationConfirm(), [this] { cancel(); },
                                [this] { confirm(); }, false, false, dark, body);
    column->addWidget(actions_);
    return body;
}

void CheckinReservationModal::cancel()
{
    if (busy_)
        return;
    if (bloc_)
        bloc_->add(ReservationActionErrorDismissed{});
    if (onClose_)
        onClose_();
}

void CheckinReservationModal::confirm()
{
    if (busy_ || !bloc_)
        return;
    bloc_->add(ReservationArriveRequested{reservation_.id});
}

void CheckinReservationModal::follow()
{
    if (arrived_)
        return;
    const auto* s = bloc_ ? std::get_if<ReservationLoaded>(&bloc_->state()) : nullptr;
    const bool busy = s && s->mutatingIds.contains(reservation_.id);
    const bool settled = s && lastLoaded_ && lastBusy_ && !busy;
    lastLoaded_ = s != nullptr;
    lastBusy_ = busy;
    busy_ = busy;
    actions_->setBusy(busy);

    delete inlineError_;
    inlineError_ = nullptr;
    const std::optional<Failure> failure = s ? s->actionError : std::nullopt;
    if (failure) {
        inlineError_ = new ModalInlineError(FailureResolver::toMessage(*failure, checkinReservationModalTexts(this)), dark_, errorSlot_, {.alertIcon = true});
        errorSlot_->layout()->addWidget(inlineError_);
    }
    errorSlot_->setVisible(failure.has_value());

    // Our request has answered: a failure stays shown above; a success
    // closes, whatever state the service moved the booking to.
    if (!settled || failure)
        return;
    arrived_ = true;
    if (onArrived_)
        onArrived_();
}

ResponsiveModal* showCheckinReservationModal(QWidget* context, ReservationBloc* bloc, const Reservation& reservation,
                                             bool dark, std::function<void()> onArrived)
{
    QWidget* window = RootNavigator::windowFor(context);
    if (!window)
        return nullptr;
    const ResponsiveModal::Form form = ResponsiveModal::formFor(window->width());
    const auto build = [&](QWidget* host) -> QWidget* {
        return new CheckinReservationModal(
            bloc, reservation, dark, form,
            closingModalOf(host), closingModalOf(host, onArrived), host);
    };
    if (form == ResponsiveModal::Form::dialog)
        return ResponsiveModal::openFilling(context, build);
    ResponsiveModal* modal = ResponsiveModal::open(context, build);
    if (!modal)
        return nullptr;
    // The barrier never closes it; Escape asks the modal, which refuses
    // while busy.
    modal->setBarrierDismisses(false);
    if (auto* content = qobject_cast<CheckinReservationModal*>(modal->content()))
        modal->setDismissRequest([content] { content->cancel(); });
    return modal;
}

} // namespace orv
