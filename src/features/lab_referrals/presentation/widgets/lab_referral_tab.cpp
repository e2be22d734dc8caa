#include "features/lab_referrals/presentation/widgets/lab_referral_tab.h"

#include "features/lab_referrals/presentation/bloc/lab_referral_bloc/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/bloc/lab_test_search/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_composer.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/visit_draft_registry.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace orv {

namespace {

const AppLocalizations& labReferralTabTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor labReferralTabGreen() { return QColor::fromRgba(brand::primary); }

// "New lab referral": green, a soft green shadow, 96 % while held.
class NewReferralButton final : public Qv2Hover {
public:
    NewReferralButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
    {
        setOnTap(std::move(onTap));
        scale_ = new AnimatedValue(this, 1, 110, QEasingCurve::OutCubic, [this](double) { update(); });
        auto* shadow = new QGraphicsDropShadowEffect(this);
        QColor c = labReferralTabGreen();
        c.setAlphaF(0.35f);
        shadow->setColor(c);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);
        setFixedHeight(46);
    }
    double scale() const { return scale_->target(); }

protected:
    void hoverStateChange() override
    {
        scale_->animateTo(pressed() ? 0.96 : 1.0);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        const QPointF c = r.center();
        p.translate(c);
        p.scale(scale_->value(), scale_->value());
        p.translate(-c);
        paintBox(p, r, 12, hovered() ? QColor::fromRgba(brand::primaryDark) : labReferralTabGreen());
        paintRow(p, this, r,
                 {RowPiece::icon(icons::plus(), 17, Qt::white), RowPiece::gap(8),
                  RowPiece::text(labReferralTabTexts(this).labNewReferral(),
                                 qv2Text(this, {.size = 14, .weight = weight::extraBold, .color = QColor(Qt::white)}))});
    }

private:
    AnimatedValue* scale_;
};

QCoro::Task<std::optional<QString>> resolveLink(QPointer<LabReferralBloc> bloc, qint64 referralId, qint64 attachmentId)
{
    if (!bloc)
        co_return std::nullopt;
    auto asking = bloc->resolveAttachmentUrl(referralId, attachmentId);
    const std::optional<QString> link = co_await std::move(asking);
    co_return link;
}

} // namespace

// ---- LabReferralScope

LabReferralScope::LabReferralScope(qint64 patientId, std::optional<int> patientAge,
                                   std::optional<QString> patientGender, Factories factories, Services services,
                                   QObject* parent)
    : QObject(parent), patientId_(patientId), patientAge_(patientAge), patientGender_(std::move(patientGender)),
      factories_(std::move(factories)), services_(std::move(services))
{
    setObjectName(key());
}

LabReferralScope::~LabReferralScope()
{
    if (bloc_)
        bloc_->close();
    if (search_)
        search_->close();
}

LabReferralScope* LabReferralScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* host = qobject_cast<const LabReferralScopeHost*>(w))
            return host->scope();
    return nullptr;
}

LabReferralScopeHost::LabReferralScopeHost(LabReferralScope* scope, QWidget* child, QWidget* parent)
    : QWidget(parent), scope_(scope)
{
    setObjectName(scope->key());
    scope->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child)
        column->addWidget(child);
}

LabReferralBloc& LabReferralScope::bloc()
{
    if (!bloc_) {
        bloc_ = factories_.bloc();
        bloc_->add(LabReferralStarted{patientId_, patientAge_, patientGender_});
    }
    return *bloc_;
}

LabTestSearchCubit& LabReferralScope::search()
{
    if (!search_)
        search_ = factories_.search();
    return *search_;
}

// ---- grouping

QList<LabVisitGroup> buildLabVisitGroups(const QList<LabReferral>& referrals, const QList<Visit>& visits,
                                         std::optional<qint64> currentVisitId)
{
    QHash<qint64, Visit> known;
    for (const Visit& v : visits)
        known.insert(v.id, v);
    // Buckets by visit id (none is one of its own), in order of first appearance.
    QList<std::optional<qint64>> order;
    QHash<qint64, QList<LabReferral>> byVisit;
    QList<LabReferral> noVisit;
    for (const LabReferral& r : referrals) {
        if (!r.visitId) {
            if (!order.contains(std::nullopt))
                order.append(std::nullopt);
            noVisit.append(r);
            continue;
        }
        if (!byVisit.contains(*r.visitId))
            order.append(r.visitId);
        byVisit[*r.visitId].append(r);
    }
    QList<LabVisitGroup> groups;
    if (currentVisitId && byVisit.contains(*currentVisitId)) {
        LabVisitGroup current;
        if (known.contains(*currentVisitId))
            current.visit = known.value(*currentVisitId);
        current.isCurrent = true;
        current.referrals = byVisit.take(*currentVisitId);
        groups.append(current);
    }
    QList<LabVisitGroup> dated;
    QList<LabReferral> rest = noVisit;
    for (const std::optional<qint64>& id : order) {
        if (!id || !byVisit.contains(*id))
            continue;
        if (known.contains(*id))
            dated.append(LabVisitGroup{known.value(*id), false, byVisit.value(*id)});
        else
            rest.append(byVisit.value(*id));
    }
    std::stable_sort(dated.begin(), dated.end(), [](const LabVisitGroup& a, const LabVisitGroup& b) {
        return a.visit->createdAt > b.visit->createdAt;
    });
    groups.append(dated);
    if (!rest.isEmpty()) {
        std::stable_sort(rest.begin(), rest.end(),
                         [](const LabReferral& a, const LabReferral& b) { return a.createdAt > b.createdAt; });
        groups.append(LabVisitGroup{std::nullopt, false, rest});
    }
    return groups;
}

QString labVisitGroupLabel(const LabVisitGroup& group, const QLocale& locale)
{
    const AppLocalizations& l10n = AppLocalizations::of(locale);
    if (group.isCurrent)
        return l10n.labGroupThisVisit();
    if (!group.visit)
        return l10n.labGroupOther();
    QString label = DateTimeLocalization::toLocalized(group.visit->createdAt.toLocalTime(), locale, u"d MMM");
    const QString title = group.visit->title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        label += QStringLiteral(" • ") + title;
    return label;
}

// ---- LabReferralTab

LabReferralTab::LabReferralTab(LabReferralScope& scope, qint64 patientId, std::optional<qint64> currentVisitId,
                               QList<Visit> visits, std::optional<qint64> historyVisitId, bool readOnly,
                               QWidget* parent)
    : ReferralTabFrame(parent), scope_(&scope), bloc_(&scope.bloc()), patientId_(patientId),
      currentVisitId_(currentVisitId), visits_(std::move(visits)), historyVisitId_(historyVisitId), readOnly_(readOnly),
      shownStatus_(scope.bloc().state().actionStatus)
{
    setObjectName(QStringLiteral("LabReferralTab"));
    if (!readOnly_ && !historyVisitId_)
        kept_ = new VisitDraftReporter(this, VisitDraftSlot::lab);
    connect(bloc_, &StateHolderBase::stateChanged, this, &LabReferralTab::onState);
    rebuild();
}

LabReferralTab::~LabReferralTab() = default;

QList<LabReferral> LabReferralTab::shownReferrals(const LabReferralState& s) const
{
    if (!historyVisitId_)
        return s.referrals;
    QList<LabReferral> out;
    for (const LabReferral& r : s.referrals)
        if (r.visitId == historyVisitId_)
            out.append(r);
    return out;
}

void LabReferralTab::openComposer()
{
    composing_ = true;
    rebuild();
}

void LabReferralTab::setVisits(QList<Visit> visits)
{
    visits_ = std::move(visits);
    rebuild();
}

void LabReferralTab::closeComposer()
{
    composing_ = false;
    rebuildLater();
}

void LabReferralTab::onState()
{
    if (!bloc_)
        return;
    const LabReferralState s = bloc_->state();
    const bool changed = s.actionStatus != shownStatus_;
    shownStatus_ = s.actionStatus;
    rebuild();
    if (changed && (s.actionStatus == LabReferralActionStatus::success || s.actionStatus == LabReferralActionStatus::error))
        feedback(s);
}

void LabReferralTab::feedback(const LabReferralState& s)
{
    // A read-only tab starts no action; the writable one speaks for the
    // bloc, so a hidden second view does not say it twice.
    if (readOnly_)
        return;
    const AppLocalizations& l10n = labReferralTabTexts(this);
    if (s.actionStatus == LabReferralActionStatus::error) {
        const bool inDialog = s.lastOp == LabReferralOp::createLab || s.lastOp == LabReferralOp::addTest ||
                              s.lastOp == LabReferralOp::deleteTest;
        if (s.actionError && !inDialog)
            AppSnackbar::error(this, FailureResolver::toMessage(*s.actionError, l10n));
    } else if (s.lastOp) {
        switch (*s.lastOp) {
        case LabReferralOp::create:
            AppSnackbar::success(this, l10n.labSentTo(s.lastCreated ? s.lastCreated->labName : QString()));
            break;
        case LabReferralOp::createLab: AppSnackbar::success(this, l10n.labLabAdded()); break;
        case LabReferralOp::addTest: AppSnackbar::success(this, l10n.labTestAdded()); break;
        case LabReferralOp::deleteTest: AppSnackbar::success(this, l10n.labTestRemoved()); break;
        case LabReferralOp::revoke: AppSnackbar::success(this, l10n.labReferralCancelled()); break;
        case LabReferralOp::refresh: AppSnackbar::info(this, l10n.labReferralUpdated()); break;
        }
    }
    // After every listener has seen the outcome (the composer closes on it).
    QMetaObject::invokeMethod(this, [bloc = bloc_] {
        if (bloc)
            bloc->add(LabReferralActionStatusReset{});
    }, Qt::QueuedConnection);
}

void LabReferralTab::rebuild()
{
    if (!bloc_)
        return;
    const LabReferralState s = bloc_->state();
    const Section section =
        sectionOf(s.listStatus == LabLoadStatus::loading, s.listStatus == LabLoadStatus::failure, s.referrals.isEmpty());
    section_ = section;
    if (!page_)
        buildPage();
    loadingBox_->setVisible(section == Section::loading);
    errorBox_->setVisible(section == Section::error);
    const QList<LabReferral> shown = shownReferrals(s);
    const bool content = section == Section::content;
    const bool wantComposer = content && !readOnly_ && (composing_ || shown.isEmpty());
    placeComposer(composer_, wantComposer, [this] {
        return new LabComposer(*bloc_, scope_->search(), patientId_, currentVisitId_, [this] { closeComposer(); }, page_);
    });
    composerGap_->setVisible(wantComposer);
    const bool button = content && !readOnly_ && !wantComposer && !shown.isEmpty();
    newReferral_->setVisible(button);
    newReferralGap_->setVisible(button);
    empty_->setVisible(content && readOnly_ && shown.isEmpty());
    listBox_->setVisible(content && !shown.isEmpty());
    if (content && !shown.isEmpty())
        buildList(s, shown);
    reportKept(s);
}

void LabReferralTab::reportKept(const LabReferralState& s)
{
    // Ticked tests outlive the composer in the holder and come back with it:
    // they are unsent work until sent or unticked.
    if (kept_ && !composer_)
        kept_->reportDraft(s.hasDraft());
}

void LabReferralTab::buildPage()
{
    const AppLocalizations& l10n = labReferralTabTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    startPage(QStringLiteral("labTabPage"));

    errorBox_ = new QWidget(page_);
    auto* error = new QVBoxLayout(errorBox_);
    error->setContentsMargins(32, 32, 32, 32);
    error->setSpacing(14);
    const Qv2Pill red = pal.pillRed();
    QLabel* message = styledLabel(l10n.labListFailed(), qv2Text(this, {.size = 13, .weight = weight::semibold, .color = red.fg}), errorBox_);
    message->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:8px;padding:10px 14px;}").arg(red.bg.name(QColor::HexArgb)));
    message->setAlignment(Qt::AlignCenter);
    error->addWidget(message, 0, Qt::AlignHCenter);
    retry_ = new Qv2RowButton(l10n.labListRetry(), Qv2PrimaryKind::green, std::nullopt, [this] {
        if (bloc_)
            bloc_->add(LabReferralListRefreshed{patientId_});
    }, errorBox_);
    error->addWidget(retry_, 0, Qt::AlignHCenter);
    pageColumn_->addWidget(errorBox_);

    composerGap_ = new QWidget(page_);
    composerGap_->setFixedHeight(20);
    pageColumn_->addWidget(composerGap_);
    newReferral_ = new NewReferralButton([this] { openComposer(); }, page_);
    pageColumn_->addWidget(newReferral_);
    newReferralGap_ = new QWidget(page_);
    newReferralGap_->setFixedHeight(20);
    pageColumn_->addWidget(newReferralGap_);

    addListBox();

    empty_ = new QWidget(page_);
    auto* box = new QVBoxLayout(empty_);
    box->setContentsMargins(0, 36, 0, 36);
    box->setSpacing(10);
    const QColor muted = pal.mutedLight();
    auto* icon = new Qv2HoverBox([muted](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QStringLiteral("flask-conical"), QRectF(r), muted);
    }, empty_);
    icon->setFixedSize(32, 32);
    box->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = styledLabel(l10n.labEmptyTitle(), qv2Text(this, {.size = 14, .weight = weight::bold, .color = pal.heading()}), empty_);
    title->setAlignment(Qt::AlignCenter);
    box->addWidget(title);
    QLabel* text = styledLabel(l10n.labEmptyText(), qv2Text(this, {.size = 12, .weight = weight::medium, .color = pal.muted(), .height = 1.5}), empty_);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    box->addWidget(text);
    pageColumn_->addWidget(empty_);
    finishPage();
}

void LabReferralTab::buildList(const LabReferralState& s, const QList<LabReferral>& shown)
{
    const AppLocalizations& l10n = labReferralTabTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool headers = !historyVisitId_;
    const QList<LabVisitGroup> groups =
        headers ? buildLabVisitGroups(shown, visits_, currentVisitId_) : QList<LabVisitGroup>{LabVisitGroup{std::nullopt, false, shown}};
    // The same groups and places: the cards follow in place, nothing moves.
    QStringList shape{QString::number(shown.size())};
    for (const LabVisitGroup& g : groups) {
        shape << labVisitGroupLabel(g, locale());
        for (const LabReferral& r : g.referrals)
            shape << QString::number(r.id);
    }
    if (keepListShape(shape, s.listStatus == LabLoadStatus::loading)) {
        for (const LabReferral& r : shown)
            if (LabReferralCard* card = cards_.value(r.id))
                card->setReferral(r, s.busyReferralId == r.id, readOnly_);
        return;
    }
    QHash<qint64, LabReferralCard*> keep = cards_;
    for (LabReferralCard* c : std::as_const(keep))
        c->setParent(nullptr);
    clearList();
    headers_.clear();
    groups_.clear();
    QVBoxLayout* column = listColumn_;
    QWidget* host = listBox_;
    addListHeading(l10n.labListHeading(), shown.size(), [this] {
        if (bloc_ && bloc_->state().listStatus != LabLoadStatus::loading)
            bloc_->add(LabReferralListRefreshed{patientId_});
    });

    const Clock& clock = *scope_->services().clock;
    for (int i = 0; i < groups.size(); ++i) {
        const LabVisitGroup& g = groups[i];
        auto* group = new QWidget(host);
        auto* box = new QVBoxLayout(group);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        if (headers && i > 0)
            column->addSpacing(40);
        if (headers) {
            auto* header = new QWidget(group);
            auto* row = new QHBoxLayout(header);
            row->setContentsMargins(0, 0, 0, 8);
            row->setSpacing(8);
            if (g.isCurrent) {
                auto* dot = new Qv2HoverBox([](QPainter& p, const QRect& r, bool, bool) {
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(Qt::NoPen);
                    p.setBrush(labReferralTabGreen());
                    p.drawEllipse(QRectF(r));
                }, header);
                dot->setFixedSize(7, 7);
                row->addWidget(dot);
            }
            QLabel* label = styledLabel(labVisitGroupLabel(g, locale()),
                                        qv2Text(this, {.size = 13.5, .weight = g.isCurrent ? weight::extraBold : weight::bold, .color = pal.heading()}),
                                        header);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            keepTextAtStartEdge(label);
            row->addWidget(label, 1);
            headers_.append(label);
            row->addWidget(styledLabel(NumLocalization::toLocalized(qint64(g.referrals.size()), locale()),
                                       qv2Text(this, {.size = 12, .weight = weight::bold, .color = pal.muted()}), header));
            QColor rule = g.isCurrent ? labReferralTabGreen() : pal.divider();
            if (g.isCurrent)
                rule.setAlphaF(0.45f);
            header->setStyleSheet(QStringLiteral("QWidget#groupHeader{border-bottom:1px solid %1;}").arg(rule.name(QColor::HexArgb)));
            header->setObjectName(QStringLiteral("groupHeader"));
            header->setAttribute(Qt::WA_StyledBackground);
            box->addWidget(header);
            box->addSpacing(12);
        }
        for (const LabReferral& r : g.referrals) {
            const bool busy = s.busyReferralId == r.id;
            LabReferralCard* card = cards_.value(r.id);
            if (!card) {
                const qint64 id = r.id;
                QPointer<LabReferralBloc> bloc = bloc_;
                LabReferralCard::Actions actions{
                    [bloc, id] {
                        if (bloc)
                            bloc->add(LabReferralRefreshed{id});
                    },
                    [bloc, id] {
                        if (bloc)
                            bloc->add(LabReferralRevokeRequested{id});
                    },
                    [bloc, id](qint64 attachmentId) { return resolveLink(bloc, id, attachmentId); }};
                card = new LabReferralCard(r, busy, readOnly_, std::move(actions), scope_->services().viewer, clock, group);
                cards_.insert(r.id, card);
            } else {
                card->setParent(group);
                card->setReferral(r, busy, readOnly_);
            }
            card->show();
            placed_.append(r.id);
            box->addWidget(card);
            box->addSpacing(8);
        }
        column->addWidget(group);
        groups_.append(group);
        // Only positions that did not exist before enter, 70 ms apart.
        if (i >= enteredGroups_ && Motion::enabled()) {
            auto* fade = new QGraphicsOpacityEffect(group);
            fade->setOpacity(0);
            group->setGraphicsEffect(fade);
            QPointer<QWidget> held(group);
            auto run = [held, fade] {
                if (!held)
                    return;
                auto* anim = new AnimatedValue(held, 0, 240, QEasingCurve::OutCubic, [fade](double v) { fade->setOpacity(v); });
                anim->animateTo(1, [held] {
                    if (held)
                        held->setGraphicsEffect(nullptr);
                });
            };
            if (i == 0)
                run();
            else
                TransientOverlay::timerSource().start(std::chrono::milliseconds(70 * i), run);
        }
    }
    enteredGroups_ = std::max(enteredGroups_, int(groups.size()));
    for (LabReferralCard* c : std::as_const(keep))
        if (!placed_.contains(c->referral().id)) {
            cards_.remove(c->referral().id);
            c->deleteLater();
        }
}

QString LabReferralTab::listHeading() const { return heading_ ? heading_->text() : QString(); }

QStringList LabReferralTab::groupHeaders() const
{
    QStringList out;
    for (QLabel* l : headers_)
        out << l->text();
    return out;
}

QList<LabReferralCard*> LabReferralTab::cards() const
{
    QList<LabReferralCard*> out;
    for (qint64 id : placed_)
        if (LabReferralCard* c = cards_.value(id))
            out << c;
    return out;
}

QList<double> LabReferralTab::groupOpacities() const
{
    QList<double> out;
    for (QWidget* g : groups_) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(g->graphicsEffect());
        out << (fade ? fade->opacity() : 1.0);
    }
    return out;
}

void LabReferralTab::changeEvent(QEvent* e)
{
    ReferralTabFrame::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
