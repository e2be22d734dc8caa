/*
 * Builds the page that offers a patient's doctor referrals: three buttons, the drafted letter and
 * a panel of visits to share. Two paths keep it current. refresh() sets labels, button states and
 * the letter, and runs on each bloc state change; updatePanel() hands the panel a new input when
 * the visits or the selection in share_ change. The panel's toggles change share_ and then come
 * back through updatePanel(). The coroutines behind the buttons hold QPointers, since the page or
 * the bloc may be deleted while a dialog or request is pending.
 */
#include "features/referrals/presentation/shared/referral_tab_body.h"

#include "features/referrals/presentation/bloc/referral_bloc.h"
#include "features/referrals/presentation/shared/add_contact_dialog.h"
#include "features/referrals/presentation/shared/referral_letter_dialog.h"
#include "features/referrals/presentation/shared/referral_print.h"
#include "features/referrals/presentation/shared/referral_share_panel.h"

#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

namespace orv {

namespace {

// Runs the letter dialog and hands its text to done. A dialog that yields no letter leaves the old
// one in place, because done is then not called; the same goes for a body deleted while the dialog
// was open. The parameters are taken by value so that they live in the coroutine frame across the
// wait.
QCoro::Task<> draftLetter(QPointer<ReferralTabBody> body, QPointer<ReferralBloc> bloc, bool hasLetter,
                          qint64 patientId, qint64 visitId, std::function<void(QString)> done)
{
    if (!body || !bloc)
        co_return;
    QWidget* context = body.data();
    const std::optional<QString> letter = co_await showReferralAiLetterDialog(context, *bloc, hasLetter, patientId, visitId);
    if (body && letter)
        done(*letter);
}

// Visit and file are taken by value: the panel's callback receives them as references, which need
// not outlive the wait for the link.
QCoro::Task<> viewFile(QPointer<QWidget> context, QPointer<ReferralBloc> bloc, qint64 patientId, Visit visit,
                       VisitAttachment file)
{
    if (!bloc)
        co_return;
    const std::optional<QString> url = co_await bloc->resolveVisitAttachmentUrl(file.id, patientId, visit.id);
    // Without a URL there is nothing to open, and a context deleted during the request leaves no
    // parent for the viewer.
    if (!context || !url)
        co_return;
    QWidget* view = context.data();
    co_await openAttachmentUrl(view, file.fileName, file.mimeType, *url);
}

} // namespace

ReferralTabBody::ReferralTabBody(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId,
                                 QList<Visit> visits, std::optional<int> age, std::optional<QString> gender,
                                 SheetPrinting printing, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), patientId_(patientId), currentVisitId_(currentVisitId), visits_(std::move(visits)),
      age_(age), gender_(std::move(gender)), printing_(std::move(printing))
{
    setObjectName(QStringLiteral("ReferralTabBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    addDoctor_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] {
        if (bloc_)
            showAddContactDialog(this, *bloc_);
    }, this);
    addDoctor_->setObjectName(QStringLiteral("AddDoctor"));
    draft_ = new Qv2RowButton(QString(), std::nullopt, Qv2SecondaryKind::ghost, [this] {
        if (!currentVisitId_)
            return;
        QPointer<ReferralTabBody> self(this);
        // A letter of spaces alone counts as no letter, here as in refresh(). The returned task is
        // dropped on purpose: a QCoro task starts at once and runs on without its handle.
        draftLetter(self, bloc_, !letter_.trimmed().isEmpty(), patientId_, *currentVisitId_, [self](QString letter) {
            if (!self)
                return;
            self->letter_ = std::move(letter);
            self->refresh();
        });
    }, this);
    draft_->setObjectName(QStringLiteral("DraftLetter"));
    print_ = new Qv2RowButton(QString(), Qv2PrimaryKind::green, std::nullopt, [this] {
        if (!bloc_ || bloc_->state().referrals.isEmpty())
            return;
        QPointer<ReferralBloc> b = bloc_;
        // Takes the first entry of the bloc's list, as a copy, so a state change during printing
        // can't alter the referral being printed.
        const Referral newest = bloc_->state().referrals.first();
        // Both captures are read before the suspension and only the local url after it, so the
        // resumed coroutine doesn't depend on the closure.
        ReferralUrlResolver resolve = [b, id = newest.id]() -> QCoro::Task<std::optional<QString>> {
            if (!b)
                co_return std::nullopt;
            auto url = co_await b->resolveShareUrl(id);
            co_return url;
        };
        printReferral(this, age_, gender_, newest, resolve, printing_);
    }, this);
    print_->setObjectName(QStringLiteral("PrintReferral"));
    actions->addWidget(addDoctor_);
    actions->addWidget(draft_);
    actions->addWidget(print_);
    actions->addStretch(1);
    column->addLayout(actions);
    letterLabel_ = new QLabel(this);
    letterLabel_->setTextFormat(Qt::PlainText);
    letterLabel_->setWordWrap(true);
    column->addWidget(letterLabel_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    auto* inner = new QVBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    panel_ = new ReferralSharePanel(holder);
    inner->addWidget(panel_);
    inner->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    connect(&bloc, &StateHolderBase::stateChanged, this, &ReferralTabBody::refresh);
    // The selection has to be set up before updatePanel(), because the panel asks share_ through
    // the predicates it is given.
    share_.reset(currentVisitIn(visits_, currentVisitId_));
    updatePanel();
    refresh();
}

// Gives the panel a complete new input. The predicates read share_ when they are called and don't
// hold a snapshot of it; they may capture this because the panel is a descendant of this widget.
void ReferralTabBody::updatePanel()
{
    ReferralShareInput in;
    in.visits = visits_;
    in.currentVisitId = currentVisitId_;
    in.isWhole = [this](const Visit& v) { return share_.isWhole(v); };
    in.isPartial = [this](const Visit& v) { return share_.isPartial(v); };
    in.isExpanded = [this](qint64 id) { return share_.isExpanded(id); };
    in.isFileSelected = [this](qint64 visitId, qint64 fileId) { return share_.isFileSelected(visitId, fileId); };
    // In each toggle share_ changes first; otherwise the panel would get its new input while the
    // old choice still stood.
    in.onToggleVisit = [this](const Visit& v) {
        share_.toggleVisit(v);
        updatePanel();
    };
    in.onToggleExpanded = [this](qint64 id) {
        share_.toggleExpanded(id);
        updatePanel();
    };
    in.onToggleFile = [this](const Visit& v, qint64 fileId) {
        share_.toggleAttachment(v, fileId);
        updatePanel();
    };
    in.onViewFile = [this](const Visit& v, const VisitAttachment& f) {
        viewFile(QPointer<QWidget>(this), bloc_, patientId_, v, f);
    };
    panel_->setInput(std::move(in));
}

// Print stays visible in read-only mode but is enabled only with a live bloc and at least one
// referral. Drafting needs a current visit as well as write access.
void ReferralTabBody::refresh()
{
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal = Qv2Palette::of(this);
    addDoctor_->setLabel(l10n.referralAddDoctorTitle());
    draft_->setLabel(l10n.referralAiTitle());
    draft_->setVisible(currentVisitId_.has_value() && !readOnly_);
    addDoctor_->setVisible(!readOnly_);
    print_->setLabel(l10n.referralBodyPrint());
    print_->setEnabled(bloc_ && !bloc_->state().referrals.isEmpty());
    letterLabel_->setText(letter_);
    letterLabel_->setVisible(!letter_.trimmed().isEmpty());
    applyTextStyle(letterLabel_, qv2Text(this, {.size = 13, .color = pal.text()}));
}

void ReferralTabBody::setVisits(QList<Visit> visits)
{
    // Looked up before visits_ is overwritten, since followCurrentVisit() needs the current visit
    // as it was and as it is now.
    const std::optional<Visit> before = currentVisitIn(visits_, currentVisitId_);
    visits_ = std::move(visits);
    share_.followCurrentVisit(before, currentVisitIn(visits_, currentVisitId_));
    updatePanel();
}

void ReferralTabBody::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    refresh();
}

void ReferralTabBody::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The labels are set as finished text and the letter's colour is read from the palette, so a
    // language or theme change has to go through refresh().
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
